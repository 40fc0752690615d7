#pragma once

// A study as its file states it, checked for everything that needs no part. Numbers stay in the study's units.

#include "interfaces/class_id.h"
#include "interfaces/loads.h"
#include "interfaces/result_type.h"
#include "interfaces/xyz.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessara::host {

/// Where a value stands in the study, for an error that names it.
struct StudyPlace {
    std::filesystem::path file;
    std::uint32_t line = 0;
    std::string key; ///< Such as "support[2].faces".

    /// "study.toml:12: support[2].faces: " and the problem.
    std::string problem(const std::string& text) const;
};

/// A face, an edge or a vertex: by its number from `tessara info`, or the one nearest to a point.
struct EntityChoice {
    std::variant<std::uint32_t, Xyz> numberOrPoint;
    StudyPlace place;
};

/// The dimensions of what a load or support is on, in the study's words.
enum class EntityKind { Face = 2, Edge = 1, Vertex = 0 };

/// What a load or support needs of the faces it is on, beyond their being faces.
enum class FaceShape { Any, Cylinder, RoundHole };

struct Condition {
    bool isSupport = false;
    std::string type;
    ClassId classId = ClassId::None;
    EntityKind kind = EntityKind::Face;
    FaceShape shape = FaceShape::Any;
    std::vector<EntityChoice> entities;
    double pressure = 0.0;      ///< Of a pressure.
    Xyz vector{};               ///< Of a force, a bearing load or a moment.
    FlaggedVector displacement; ///< Of a prescribed displacement.
    StudyPlace place;
};

/// The safety factor theories, which the program computes from stresses.
enum class SafetyTheory { None, Tensile, CoulombMohr, Equivalent, Shear };

struct ResultRequest {
    std::string name;
    std::string type;
    ResultType engineType = ResultType::None; ///< None for a safety factor.
    SafetyTheory safety = SafetyTheory::None;
    /// The topology's volume reduction in whole percents, or the mode's number.
    double controlValue = 0.0;
    StudyPlace place;     ///< Of its type.
    StudyPlace namePlace; ///< Of its name, or of its type when the type names it.
};

struct PlotRequest {
    std::string result;
    std::string display; ///< "faces", "cut", "section" or "band".
    Xyz point{};
    Xyz normal{};
    std::array<double, 2> range{};
    StudyPlace place;
};

struct StudyMaterial {
    double elasticModulus = 0.0;
    double poissonRatio = 0.0;
    std::optional<double> density;
    std::optional<double> thermalExpansion;
    std::optional<double> tensileLimit;
    std::optional<double> compressiveLimit;
};

struct Study {
    std::filesystem::path file;
    std::filesystem::path part; ///< Absolute, or relative to the working directory.
    StudyPlace partPlace;
    /// Of the bytes of the part that the model was made of; empty until the part is read (see `readStudyPart`).
    std::string partHash;
    std::optional<int> solid;
    std::string units;
    std::int32_t unitSystem = 0;
    StudyMaterial material;
    std::optional<double> accuracy;
    std::optional<double> defeature;
    std::optional<Xyz> gravity;
    std::optional<Xyz> angularVelocity;
    std::optional<Xyz> axisPoint;
    std::optional<double> referenceTemperature;
    std::optional<double> temperature;
    std::map<std::string, std::string> settings;
    /// Where each setting stands, under its name in `settings`.
    std::map<std::string, StudyPlace> settingPlaces;
    std::vector<Condition> supports;
    std::vector<Condition> loads;
    std::vector<ResultRequest> results;
    std::vector<PlotRequest> plots;
    /// What the study may well not mean, each as a problem of its place; the run goes on.
    std::vector<std::string> warnings;

    bool asksForStatic() const;
};

/// The most results and the most plots that a study may ask for: each is a picture of its own.
inline constexpr std::size_t kMostResults = 100;
inline constexpr std::size_t kMostPlots = 100;
/// The most supports, and the most loads, of a study.
inline constexpr std::size_t kMostConditions = 1000;
/// The most points that the supports and loads of a study may give together: each is measured against every face, edge
/// or vertex of its kind, which on a part of many faces takes a good part of a second for a thousand.
inline constexpr std::size_t kMostPoints = 1000;
/// The most settings of a study: the engine reads a few dozen variables.
inline constexpr std::size_t kMostSettings = 200;
/// The most refinements that ADAPTIVE_LOOPS may ask for.
inline constexpr long kMostAdaptiveLoops = 10;
/// The largest size of `ADAPTIVE_ACCURACY`, the first mesh's accuracy in hundredths.
inline constexpr long kMostAdaptiveAccuracy = 100;
/// The largest size of a whole number that the engine reads as written: it keeps only the low bits of a larger one.
inline constexpr long kLargestEngineWholeNumber = 2147483647;
/// The sizes between which a material's numbers and limits stay, in the study's units, and the least modulus.
inline constexpr double kSmallestMaterialNumber = 1e-30;
inline constexpr double kLargestMaterialNumber = 1e30;
inline constexpr double kSmallestModulus = 1e-6;

/// Reads and checks a study. Throws BadInput with a line that names the file, the line and the key.
Study readStudy(const std::filesystem::path& file);

/// Whether two names are of one system variable: the engine compares them without regard to the case of ASCII
/// letters.
bool sameVariableName(std::string_view a, std::string_view b);

/// The unit system of a study's `units`; nothing for an unknown name.
std::optional<std::int32_t> unitSystemNamed(std::string_view units);

} // namespace tessara::host
