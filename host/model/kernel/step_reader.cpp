#include "host/model/kernel/step_reader.h"

#include "host/isolation/isolation.h"
#include "host/model/kernel/step_checks.h"
#include "host/model/model_error.h"

#include <BinTools.hxx>
#include <STEPControl_Reader.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_Solid.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tessara::host {
namespace {

std::string readText(const std::filesystem::path& file) {
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored))
        throw ModelError("this is a folder, not a STEP file");
    // A device or a pipe could be read for ever.
    if (std::filesystem::exists(file, ignored) && !std::filesystem::is_regular_file(file, ignored))
        throw ModelError("this is not a file, so not a STEP file");
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw ModelError(std::string("cannot be read: ") + std::strerror(errno));
    std::ostringstream text;
    text << stream.rdbuf();
    return std::move(text).str();
}

/// The text from the opening keyword on: the parser takes neither a byte order mark nor a mail header.
std::string exchangeStructure(const std::string& text) {
    if (text.empty())
        throw ModelError("the file is empty");
    const std::size_t start = text.find("ISO-10303-21");
    if (start == std::string::npos)
        throw ModelError("this is not a STEP file; export the part as STEP AP203, AP214 or AP242");
    if (text.rfind("END-ISO-10303-21") == std::string::npos)
        throw ModelError("the file is cut short; export or copy it again");
    return text.substr(start);
}

TopoDS_Shape chooseSolid(const TopoDS_Shape& shape, std::optional<int> solidNumber) {
    TopTools_IndexedMapOfShape solids;
    if (!shape.IsNull())
        TopExp::MapShapes(shape, TopAbs_SOLID, solids);
    const std::string count = std::to_string(solids.Extent());
    if (solids.IsEmpty() && TopExp_Explorer(shape, TopAbs_FACE).More())
        throw ModelError(
            "the file holds no solid, only faces or an open shell; close the part and export it as a solid");
    if (solids.IsEmpty())
        throw ModelError("the file holds no solid");
    if (!solidNumber && solids.Extent() > 1)
        throw ModelError("the file holds " + count + " solids; pick one with --solid N (in a study, solid = N)");
    if (solidNumber && (*solidNumber < 1 || *solidNumber > solids.Extent()))
        throw ModelError("there is no solid " + std::to_string(*solidNumber) + ": the file holds " + count +
                         ", numbered from 1");
    return solids(solidNumber.value_or(1));
}

/// The reader's healing, less its search for crossing edges. That takes edges which merely touch for crossing ones,
/// the more so on large parts and far from the origin, and then cuts them and may turn a face's holes into faces.
class GentleHealing final : public XSAlgo_AlgoContainer {
public:
    TopoDS_Shape ProcessShape(const TopoDS_Shape& shape, double precision, double widestTolerance,
                              Standard_CString /*resources*/, Standard_CString /*sequence*/,
                              Handle(Standard_Transient) & /*history*/, const Message_ProgressRange& /*progress*/,
                              bool /*isNonManifold*/) const override {
        if (shape.IsNull())
            return shape;
        ShapeFix_Shape healer(shape);
        healer.SetPrecision(precision);
        healer.SetMaxTolerance(widestTolerance);
        healer.FixSolidTool()->CreateOpenSolidMode() = false;
        healer.FixFaceTool()->FixIntersectingWiresMode() = 0;
        healer.FixWireTool()->FixSelfIntersectionMode() = 0;
        healer.Perform();
        return healer.Shape();
    }
};

TopoDS_Shape translate(const std::string& text, std::optional<int> solidNumber) {
    std::istringstream stream(text);
    // Never freed: taking the file's entities apart costs time, and the process is about to end.
    auto& reader = *new STEPControl_Reader;
    if (reader.ReadStream("part", stream) != IFSelect_RetDone)
        throw ModelError("the file is damaged: its text breaks the rules of STEP; export it again");
    requireIntactEntities(reader);
    XSAlgo::SetAlgoContainer(new GentleHealing);
    reader.TransferRoots();
    TopoDS_Shape solid = chooseSolid(reader.OneShape(), solidNumber);
    requireWholeSolids(reader, solidNumber ? solid : TopoDS_Shape());
    return solid;
}

// The reading process answers one of these, followed by the solid or by the error's text.
constexpr char kSolidFollows = 'S';
constexpr char kErrorFollows = 'E';

std::string translateToBytes(const std::string& text, std::optional<int> solidNumber) {
    try {
        std::ostringstream bytes;
        bytes << kSolidFollows;
        BinTools::Write(translate(text, solidNumber), bytes);
        return std::move(bytes).str();
    } catch (const ModelError& error) {
        return kErrorFollows + std::string(error.what());
    }
}

/// Some fifty times what a sound file of that length needs.
std::chrono::seconds timeLimit(std::size_t length) {
    constexpr std::size_t kLeastSeconds = 15;
    constexpr std::size_t kBytesPerSecond = 40'000;
    return std::chrono::seconds(kLeastSeconds + length / kBytesPerSecond);
}

} // namespace

TopoDS_Shape readStepSolid(const std::filesystem::path& file, std::optional<int> solidNumber) {
    const std::string text = exchangeStructure(readText(file));
    // The kernel's reader trusts its input: on a damaged file it prints, and it may crash or never return.
    const std::optional<std::string> answer =
        runIsolated([&] { return translateToBytes(text, solidNumber); }, timeLimit(text.size()));
    if (!answer)
        throw ModelError("the file is damaged: its shapes cannot be read; export it again");
    if (answer->front() == kErrorFollows)
        throw ModelError(answer->substr(1));

    std::istringstream bytes(answer->substr(1));
    TopoDS_Shape solid;
    try {
        BinTools::Read(solid, bytes);
    } catch (const Standard_Failure&) {
        throw ModelError("the file is damaged: its geometry is not valid; export it again");
    }
    return solid;
}

} // namespace tessara::host
