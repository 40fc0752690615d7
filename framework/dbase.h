#pragma once

#include "framework/qel_imp.h"
#include "interfaces/app_object.h"
#include "interfaces/dbase.h"
#include "platform/server.h"

#include <memory>
#include <optional>
#include <string>

namespace tessara {

/// The class through which a host runs the engine. The application object is process-wide, so only one at a time does.
class TSDbase final : public ComObject<ITSDbase, ISupportErrorInfo> {
public:
    ~TSDbase() override;

    HRESULT OnInit(BSTR productName) override;
    HRESULT OpenStream(TSArchive* pStream) override;
    HRESULT OpenDatabase(BSTR bsFilename) override;
    HRESULT get_pDatabase(TSDatabase** database) override;
    HRESULT put_pDatabase(TSDatabase* database) override;
    HRESULT get_theQEL(TSQel** qel) override;
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

private:
    void buildApplication();
    std::optional<std::string> readInstallPath(const std::string& productName);
    void startServices(const std::string& serviceList);
    void replaceDatabase();
    void registerCommandsAndClasses();

    std::unique_ptr<TSQelImp> qel_;
    TSDatabase* pDatabase_ = nullptr;
    TSDatabaseKey databaseKey_ = 0;
    std::string reportFolder_;
    bool initialised_ = false;
};

} // namespace tessara
