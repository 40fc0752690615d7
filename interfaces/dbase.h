#pragma once

#include "platform/bstr.h"
#include "platform/com.h"

#include <string>
#include <string_view>

namespace tessara {

class TSArchive;
class TSDatabase;
class TSQel;

inline constexpr CLSID CLSID_TSDbase = makeGuid("4BAEDDA2-A5E2-11D0-B708-080036BFF902");

/// The registry value, under installKey() of the local machine, that names the install folder.
inline constexpr const char* kInstallPathValue = "InstallPath";

inline std::string installKey(std::string_view productName) {
    return "Software\\Orvex, Inc.\\Tessara for " + std::string(productName) + "\\Vistrum V3.0";
}

/// How a host brings the engine up and opens databases. Releasing the object ends the engine.
///
/// The order for a host: OnInit; set the model layer and the highlighter; register its classes; open a database; and
/// only then set system variables, which opening and loading clear.
class ITSDbase : public IDispatch {
public:
    static constexpr IID kIid = makeGuid("5C6B948F-A5F1-11D0-B708-080036BFF902");

    /// Builds the application object and loads the listed services. S_FALSE when the install folder is not in the
    /// registry; E_FAIL while another object of this class runs the engine.
    virtual HRESULT OnInit(BSTR productName) = 0;
    /// Loads the current database from the caller's archive. E_FAIL leaves it empty.
    virtual HRESULT OpenStream(TSArchive* pStream) = 0;
    /// Replaces the open database by that of a binary file, or of the default file when the name is empty.
    /// E_INVALIDARG (the file cannot be opened) and E_FAIL (it cannot be loaded) leave a new, empty database current:
    /// opening a missing file is the way to start one.
    virtual HRESULT OpenDatabase(BSTR bsFilename) = 0;
    /// A stored pointer, which OpenDatabase sets to the new database; writing it changes nothing else.
    virtual HRESULT get_pDatabase(TSDatabase** database) = 0;
    virtual HRESULT put_pDatabase(TSDatabase* database) = 0;
    /// Null before OnInit.
    virtual HRESULT get_theQEL(TSQel** qel) = 0;

protected:
    ~ITSDbase() = default;
};

} // namespace tessara
