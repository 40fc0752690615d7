// The only file that knows the TOML parser.

#include "host/cli/study.h"

#include "host/cli/errors.h"
#include "mesher/loads/units/quantity.h"

#include <toml++/toml.h>

#include <cmath>
#include <set>

namespace tessara::host {
namespace {

namespace fs = std::filesystem;

/// One table of the study. Every key must be asked for before `finish`, which refuses the others.
class TableReader {
public:
    // Holds references to the table and the file path, so both must outlive the reader and every
    // reader made from it. The prefix is the table's name in messages: empty for the root,
    // "support[2]" for the second support.
    TableReader(const toml::table& table, std::string prefix, const fs::path& file)
        : table_(table), prefix_(std::move(prefix)), file_(file) {}

    // Finds where a message should point. An absent key has no line of its own, so the table's
    // line stands in, while the name still carries the key: a second support without a type gives
    // "support[2].type". The line is kept at 1 or more, since the parser counts lines from 1 and 0
    // means that it knows none.
    StudyPlace place(std::string_view key = {}) const {
        const toml::node* node = key.empty() ? nullptr : table_.get(key);
        const toml::source_region& source = node ? node->source() : table_.source();
        std::string name = prefix_;
        if (!key.empty())
            name += (name.empty() ? "" : ".") + std::string(key);
        return {file_, std::max<std::uint32_t>(source.begin.line, 1), name};
    }
    [[noreturn]] void fail(std::string_view key, const std::string& text) const {
        // Never returns, so callers may use an optional straight after the check that calls this.
        throw BadInput(place(key).problem(text));
    }

    // Asking counts even when the key is absent. That is how `finish` comes to know the optional
    // keys and can list them as ones the table takes.
    bool has(std::string_view key) {
        asked_.emplace(key);
        return table_.contains(key);
    }
    const toml::node* node(std::string_view key) {
        asked_.emplace(key);
        return table_.get(key);
    }

    std::optional<double> number(std::string_view key) {
        const toml::node* found = node(key);
        if (!found)
            return std::nullopt;
        // A whole number such as 5 is read as 5.0. TOML also has `inf`, `nan` and booleans, and
        // none of these passes as a number here.
        const std::optional<double> value = found->value<double>();
        if (!value || !std::isfinite(*value) || found->is_boolean())
            fail(key, "expected a number");
        return value;
    }
    // Needs no return after `fail`, which only throws. `what` completes the message: "missing;
    // give Young's modulus".
    double requiredNumber(std::string_view key, std::string_view what) {
        if (const std::optional<double> value = number(key))
            return *value;
        fail(key, "missing; give " + std::string(what));
    }
    std::optional<std::string> text(std::string_view key) {
        const toml::node* found = node(key);
        if (!found)
            return std::nullopt;
        // A bare number is not turned into text: `units = 5` is refused, `units = "mm"` is read.
        if (!found->is_string())
            fail(key, "expected a text in quotes");
        return *found->value<std::string>();
    }
    std::string requiredText(std::string_view key, std::string_view what) {
        if (std::optional<std::string> value = text(key))
            return *value;
        fail(key, "missing; give " + std::string(what));
    }
    // An absent key gives nothing, but a key with a malformed value fails at once. A caller that
    // has seen the key exist can therefore dereference the result.
    std::optional<Xyz> vector(std::string_view key) {
        const toml::node* found = node(key);
        if (!found)
            return std::nullopt;
        const std::optional<Xyz> value = vectorOf(*found);
        if (!value)
            fail(key, "expected three numbers, as [x, y, z]");
        return value;
    }
    // Static and free of messages, so that `readEntities` can also try it on a list entry that has
    // no key of its own and choose the error itself.
    static std::optional<Xyz> vectorOf(const toml::node& node) {
        const toml::array* array = node.as_array();
        if (!array || array->size() != 3)
            return std::nullopt;
        Xyz result{};
        for (std::size_t i = 0; i < 3; ++i) {
            const std::optional<double> value = (*array)[i].value<double>();
            // One bad component spoils the whole vector; a partly filled one is never handed out.
            if (!value || !std::isfinite(*value) || (*array)[i].is_boolean())
                return std::nullopt;
            result[i] = *value;
        }
        return result;
    }

    /// The tables of an array of tables, such as every [[support]].
    std::vector<TableReader> tables(std::string_view key) {
        std::vector<TableReader> readers;
        const toml::node* found = node(key);
        if (!found)
            return readers;
        // A single [support] is a table and not an array, so it stops here with a hint to write
        // the double brackets.
        const toml::array* array = found->as_array();
        if (!array || !array->is_array_of_tables())
            fail(key, "expected tables, each as [[" + std::string(key) + "]]");
        // The number in the prefix counts from 1, in the order of the file: the first [[load]]
        // becomes "load[1]". Each reader starts with its own empty set of asked keys.
        for (std::size_t i = 0; i < array->size(); ++i)
            readers.emplace_back(*(*array)[i].as_table(), std::string(key) + "[" + std::to_string(i + 1) + "]", file_);
        return readers;
    }
    /// A table that may be left out; then it is empty.
    std::optional<TableReader> table(std::string_view key) {
        const toml::node* found = node(key);
        if (!found)
            return std::nullopt;
        if (!found->is_table())
            fail(key, "expected a table, as [" + std::string(key) + "]");
        // The prefix is the bare key, without that of this reader. That is the full name only when
        // the table sits directly in the root, as do all the tables read this way.
        return TableReader(*found->as_table(), std::string(key), file_);
    }

    // Gives the keys without marking them as asked, for a table such as [settings] whose keys are
    // not known beforehand.
    const toml::table& content() const { return table_; }

    // Call it once all keys of the table have been asked for, or a good key is refused. With
    // `acuracy = 0.5` under [mesh] the message reads "mesh.acuracy: unknown key; mesh takes
    // accuracy, defeature". A misspelt required key is reported as missing instead, because it is
    // read before this runs.
    void finish() const {
        for (const auto& [key, value] : table_)
            if (!asked_.contains(std::string(key.str()))) {
                std::string known;
                for (const std::string& name : asked_)
                    known += (known.empty() ? "" : ", ") + name;
                const std::string name(key.str());
                // Takes the line of the key itself, where `place` would give that of its value.
                throw BadInput(StudyPlace{file_, std::max<std::uint32_t>(key.source().begin.line, 1),
                                          prefix_.empty() ? name : prefix_ + "." + name}
                                   .problem("unknown key; " + (prefix_.empty() ? std::string("a study") : prefix_) +
                                            " takes " + known));
            }
    }

private:
    // A reference member makes a reader movable but not assignable, so readers are passed by value
    // or built in place.
    const toml::table& table_;
    std::string prefix_;
    const fs::path& file_;
    // Ordered, so the list of known keys in the message of `finish` is alphabetical.
    std::set<std::string, std::less<>> asked_;
};

// One row for each kind of support or load: what the study calls it, which side it belongs to and
// what the engine's class is on each kind of entity.
struct ConditionType {
    std::string_view name;
    bool isSupport;
    // Only copied into the condition here; reading a study does not look at the shape of the part.
    FaceShape shape;
    /// By dimension: vertex, edge, face; None where it cannot be.
    std::array<ClassId, 3> classOn;
};

constexpr ClassId kNo = ClassId::None;

// Rows are matched by name and side, and their order is that of the names in the error message.
// Each row allows either all three kinds of entity or faces alone. `readCondition` relies on that
// when it says that a type "is only on faces", so a row for edges and faces would need another
// message.
constexpr std::array kConditionTypes{
    ConditionType{"fixed", true, FaceShape::Any, {ClassId::FixedVertex, ClassId::FixedEdge, ClassId::FixedFace}},
    ConditionType{"frictionless", true, FaceShape::Any, {kNo, kNo, ClassId::FrictionlessSupport}},
    ConditionType{"radial", true, FaceShape::Cylinder, {kNo, kNo, ClassId::RadialSupport}},
    ConditionType{"radial_axial", true, FaceShape::Cylinder, {kNo, kNo, ClassId::RadialAxialSupport}},
    ConditionType{"pin", true, FaceShape::Cylinder, {kNo, kNo, ClassId::PinSupport}},
    ConditionType{"pressure", false, FaceShape::Any, {kNo, kNo, ClassId::Pressure}},
    ConditionType{"force", false, FaceShape::Any, {ClassId::VertexForce, ClassId::EdgeForce, ClassId::FaceForce}},
    ConditionType{"bearing", false, FaceShape::RoundHole, {kNo, kNo, ClassId::BearingLoad}},
    ConditionType{"moment", false, FaceShape::Any, {kNo, kNo, ClassId::Moment}},
    ConditionType{"displacement",
                  false,
                  FaceShape::Any,
                  {ClassId::VertexDisplacement, ClassId::EdgeDisplacement, ClassId::FaceDisplacement}},
};

// The index is the dimension, the same one that picks from `classOn` and is cast to `EntityKind`.
// The three must keep the same order.
constexpr std::array<std::string_view, 3> kEntityKeys{"vertices", "edges", "faces"};

std::vector<EntityChoice> readEntities(TableReader& table, std::string_view key) {
    // The node is dereferenced unchecked, so the caller must have made sure that the key exists.
    const toml::array* array = table.node(key)->as_array();
    if (!array || array->empty())
        table.fail(key, "expected a list of numbers from 'tessara info' or points [x, y, z]");
    std::vector<EntityChoice> entities;
    for (const toml::node& entry : *array) {
        // Starts from the place of the whole list and then takes the entry's own line, so that in
        // a list over several lines a later message can point at the right entry.
        EntityChoice choice{0u, table.place(key)};
        choice.place.line = std::max<std::uint32_t>(entry.source().begin.line, 1);
        // Only a TOML integer counts as an entity number. An entry of 3.0 is not taken for 3; it
        // falls through to the point test and is refused there.
        if (const std::optional<std::int64_t> number = entry.value_exact<std::int64_t>()) {
            // The range is checked before the narrowing cast below, which would otherwise turn -1
            // into a huge entity number.
            if (*number < 1 || *number > std::numeric_limits<std::int32_t>::max())
                table.fail(key, "numbers of entities start at 1, not " + std::to_string(*number));
            choice.numberOrPoint = std::uint32_t(*number);
        } else if (const std::optional<Xyz> point = TableReader::vectorOf(entry)) {
            // A point is kept as given. Nothing here finds the entity it lies on.
            choice.numberOrPoint = *point;
        } else {
            table.fail(key, "expected a number from 'tessara info' or a point [x, y, z]");
        }
        entities.push_back(std::move(choice));
    }
    return entities;
}

// Asks only for the keys that the type uses, so the later `finish` refuses the rest: a "value" on
// a fixed support or an "x" on a force is an unknown key. Types with no branch here take no
// values.
void readConditionValues(TableReader& table, Condition& condition) {
    if (condition.type == "pressure") {
        condition.pressure = table.requiredNumber("value", "the pressure; a positive one pushes on the face");
    } else if (condition.type == "force" || condition.type == "bearing" || condition.type == "moment") {
        // `vector` returns nothing for an absent key, so this test must come first for the
        // dereference below to hold.
        if (!table.has("value"))
            table.fail("value", "missing; give the " + condition.type + " as [x, y, z]");
        condition.vector = *table.vector("value");
    } else if (condition.type == "displacement") {
        // The keys are "x", "y" and "z", made by counting up from 'x'.
        for (int axis = 0; axis < 3; ++axis)
            if (const std::optional<double> value = table.number(std::string(1, char('x' + axis)))) {
                condition.displacement.values[std::size_t(axis)] = *value;
                // Bit 0 stands for x, bit 1 for y and bit 2 for z, so x and z together give 1 + 4
                // = 5. The flag is what tells a component given as 0 from one left out, since both
                // have the value 0 or its default.
                condition.displacement.flags |= std::uint8_t(1 << axis);
            }
        // The empty key makes the message name the load itself, as "load[1]", since no single key
        // is at fault.
        if (condition.displacement.flags == 0)
            table.fail("", "give at least one of x, y and z");
    }
}

// Reads the type first, because it decides which entities and values are allowed. `isSupport`
// comes from the array the table stood in, not from the table.
Condition readCondition(TableReader table, bool isSupport) {
    const std::string type = table.requiredText("type", isSupport ? "the kind of support" : "the kind of load");
    // The side must match too: "pressure" under [[support]] is unknown, and the message then lists
    // the supports only.
    const auto known = std::ranges::find_if(kConditionTypes, [&](const ConditionType& entry) {
        return entry.name == type && entry.isSupport == isSupport;
    });
    if (known == kConditionTypes.end()) {
        std::string names;
        for (const ConditionType& entry : kConditionTypes)
            if (entry.isSupport == isSupport)
                names += (names.empty() ? "" : ", ") + std::string(entry.name);
        table.fail("type",
                   "unknown " + std::string(isSupport ? "support" : "load") + " '" + type + "'; one of " + names);
    }
    Condition condition;
    condition.isSupport = isSupport;
    condition.type = type;
    condition.shape = known->shape;

    int given = 0;
    // Goes through all three keys even after one is found, so that a second is refused by name and
    // `finish` knows them all. With both edges and faces on a fixed support, the edges are read
    // first and the message falls on the faces.
    for (int dimension = 0; dimension < 3; ++dimension) {
        const std::string_view key = kEntityKeys[std::size_t(dimension)];
        if (!table.has(key))
            continue;
        if (known->classOn[std::size_t(dimension)] == ClassId::None)
            table.fail(key, "a " + type + (isSupport ? " support" : " load") + " is only on faces");
        if (++given > 1)
            table.fail(key, "give faces, edges or vertices, not two of them");
        // Relies on `EntityKind` numbering vertices, edges and faces as 0, 1 and 2.
        condition.kind = EntityKind(dimension);
        condition.classId = known->classOn[std::size_t(dimension)];
        condition.entities = readEntities(table, key);
        condition.place = table.place(key);
    }
    if (given == 0)
        table.fail("faces", "missing; give the faces it is on");
    // Must run before `finish`, or the keys of the values would be refused as unknown.
    readConditionValues(table, condition);
    table.finish();
    return condition;
}

// The side of the underscore tells where the quantity goes: "equivalent_" gives
// "equivalent_stress" and "_xx" gives "stress_xx". The order is that of the engine's result types,
// since `engineTypeNamed` adds the index to the first of them.
constexpr std::array<std::string_view, 12> kTensorNames{"equivalent_",
                                                        "max_principal_",
                                                        "mid_principal_",
                                                        "min_principal_",
                                                        "max_shear_",
                                                        "_intensity",
                                                        "_xx",
                                                        "_yy",
                                                        "_zz",
                                                        "_xy",
                                                        "_yz",
                                                        "_zx"};

/// The engine's type of a result that the program does not compute itself.
std::optional<ResultType> engineTypeNamed(std::string_view name) {
    for (int family = 0; family < 2; ++family) {
        const std::string_view quantity = family == 0 ? "stress" : "strain";
        for (std::size_t i = 0; i < kTensorNames.size(); ++i) {
            const std::string_view part = kTensorNames[i];
            const std::string full = part.front() == '_' ? std::string(quantity) + std::string(part)
                                                         : std::string(part) + std::string(quantity);
            // The strains follow the stresses in the same order, 12 further on, which is the
            // length of `kTensorNames`. For "max_shear_strain" the family is 1 and the index 4, so
            // the type is 1 * 12 + 4 = 16 after `EquivalentStress`.
            if (name == full)
                return ResultType(std::int32_t(ResultType::EquivalentStress) + family * 12 + std::int32_t(i));
        }
    }
    constexpr std::array<std::pair<std::string_view, ResultType>, 6> kOthers{{
        {"deformation", ResultType::Deformation},
        {"deformation_x", ResultType::DeformationX},
        {"deformation_y", ResultType::DeformationY},
        {"deformation_z", ResultType::DeformationZ},
        {"topology", ResultType::Topology},
        {"mode", ResultType::FrequencyMode},
    }};
    for (const auto& [known, type] : kOthers)
        if (name == known)
            return type;
    return std::nullopt;
}

// Results named here carry a safety theory in place of an engine type; `readResult` looks here
// before it tries the engine's names.
constexpr std::array<std::pair<std::string_view, SafetyTheory>, 4> kSafetyTypes{{
    {"safety_tensile", SafetyTheory::Tensile},
    {"safety_coulomb_mohr", SafetyTheory::CoulombMohr},
    {"safety_equivalent", SafetyTheory::Equivalent},
    {"safety_shear", SafetyTheory::Shear},
}};

// Joins the names by the same underscore rule as `engineTypeNamed`. The other engine results are
// written out by hand, so a new entry in `kOthers` must be added here as well to show up in the
// message.
std::string knownResultNames() {
    std::string names;
    for (const std::string_view family : {"stress", "strain"})
        for (const std::string_view part : kTensorNames)
            names += (part.front() == '_' ? std::string(family) + std::string(part)
                                          : std::string(part) + std::string(family)) +
                     ", ";
    names += "deformation, deformation_x, deformation_y, deformation_z, topology, mode";
    for (const auto& [name, theory] : kSafetyTypes)
        names += ", " + std::string(name);
    return names;
}

// Sets either `safety` or `engineType`, never both; the other keeps its default, which is how
// later code tells the two kinds apart.
ResultRequest readResult(TableReader table) {
    ResultRequest result;
    result.type = table.requiredText("type", "what to compute, such as \"equivalent_stress\"");
    result.place = table.place("type");
    if (const auto safety =
            std::ranges::find(kSafetyTypes, result.type, &std::pair<std::string_view, SafetyTheory>::first);
        safety != kSafetyTypes.end())
        result.safety = safety->second;
    else if (const std::optional<ResultType> type = engineTypeNamed(result.type))
        result.engineType = *type;
    else
        table.fail("type", "unknown result '" + result.type + "'; one of " + knownResultNames());
    // Two results of one type clash unless at least one is given a name; `checkNames` reports
    // that. The cast to unsigned in the test below matters for letters beyond ASCII, whose bytes
    // can be negative as plain `char` and would then count as control characters.
    result.name = table.text("name").value_or(result.type);
    // The name is also that of its picture in the output folder.
    if (result.name.empty() || result.name == "." || result.name == ".." ||
        result.name.find_first_of("/\\") != std::string::npos ||
        std::ranges::any_of(result.name, [](char c) { return static_cast<unsigned char>(c) < ' '; }))
        table.fail("name", "a result's name may hold no slash and no control character, and be neither . nor ..");

    // The keys of these two types are asked for only in their branch, so a "mode" on a stress
    // result is refused as unknown.
    if (result.engineType == ResultType::Topology) {
        const double reduction = table.requiredNumber("volume_reduction", "the share of the volume to remove");
        // Both ends are excluded: 0.3 passes, 0 and 1 do not.
        if (!(reduction > 0 && reduction < 1))
            table.fail("volume_reduction", "the share of the volume to remove lies between 0 and 1");
        result.controlValue = reduction;
    } else if (result.engineType == ResultType::FrequencyMode) {
        constexpr double kModes = 6;
        const double mode = table.requiredNumber("mode", "the number of the mode, from 1 to 6");
        // Read as a floating-point number, so 2.0 is accepted as mode 2 while 2.5 fails the
        // comparison with its floor.
        if (!(mode >= 1 && mode <= kModes && mode == std::floor(mode)))
            table.fail("mode", "the number of the mode is one of 1 to 6");
        // The same field holds the share of the volume for a topology result and the mode's number
        // here, so its meaning depends on `engineType`.
        result.controlValue = mode;
    }
    table.finish();
    return result;
}

// Checks the plot on its own. Whether its result exists is left to `checkNames`, once all results
// are known.
PlotRequest readPlot(TableReader table) {
    PlotRequest plot;
    plot.result = table.requiredText("result", "the name of the result to show");
    plot.display = table.text("display").value_or("faces");
    // The line of the plot's table, used when no result has the name it asks for.
    plot.place = table.place();
    if (plot.display == "cut" || plot.display == "section") {
        // A malformed point already fails inside `vector`, so the zero put in here only ever
        // stands for an absent key, which the next test refuses.
        plot.point = table.vector("point").value_or(Xyz{});
        if (!table.has("point"))
            table.fail("point", "missing; give a point on the plane");
        const std::optional<Xyz> normal = table.vector("normal");
        if (!normal)
            table.fail("normal", "missing; give the plane's normal");
        // Only the direction must exist; the length is free and the normal is stored as given, not
        // scaled to 1.
        if (std::hypot((*normal)[0], (*normal)[1], (*normal)[2]) == 0)
            table.fail("normal", "the normal must not be zero");
        plot.normal = *normal;
    } else if (plot.display == "band") {
        const toml::node* range = table.node("range");
        const toml::array* values = range ? range->as_array() : nullptr;
        if (!range)
            table.fail("range", "missing; give the band as [low, high]");
        std::optional<double> low, high;
        // With any other shape or count both bounds stay empty, and the single test below refuses
        // it together with bad values.
        if (values && values->size() == 2) {
            low = (*values)[0].value<double>();
            high = (*values)[1].value<double>();
        }
        // The band needs some width: [10, 50] passes, [50, 10] and [10, 10] do not. The
        // short-circuit order keeps the empty bounds from being dereferenced.
        if (!low || !high || !(*low < *high) || !std::isfinite(*low) || !std::isfinite(*high))
            table.fail("range", "expected two numbers [low, high], the lower first");
        plot.range = {*low, *high};
    } else if (plot.display != "faces") {
        table.fail("display", "unknown display '" + plot.display + "'; one of faces, cut, section and band");
    }
    // Keys belong to their display, so a "range" on a cut or a "point" on a band is refused here.
    table.finish();
    return plot;
}

void readMaterial(TableReader& root, Study& study) {
    std::optional<TableReader> table = root.table("material");
    if (!table)
        root.fail("material", "missing; give the [material] with its elastic_modulus and poisson_ratio");
    StudyMaterial& material = study.material;
    material.elasticModulus = table->requiredNumber("elastic_modulus", "Young's modulus");
    material.poissonRatio = table->requiredNumber("poisson_ratio", "Poisson's ratio");
    material.density = table->number("density");
    material.thermalExpansion = table->number("thermal_expansion");
    material.tensileLimit = table->number("tensile_limit");
    material.compressiveLimit = table->number("compressive_limit");
    // Comes before the range checks, so an unknown key is reported ahead of a bad value. `fail`
    // still works afterwards, as it only looks up the place.
    table->finish();

    if (!(material.elasticModulus > 0))
        table->fail("elastic_modulus", "the modulus must be positive");
    // An isotropic material is stable only for these ratios, and the stiffness is singular at either end.
    if (!(material.poissonRatio > -1 && material.poissonRatio < 0.5))
        table->fail("poisson_ratio", "Poisson's ratio lies between -1 and 0.5, both excluded");
    if (material.density && !(*material.density > 0))
        table->fail("density", "the density must be positive");
    // Limits are checked only if given; whether the study needs them is decided in
    // `requireMaterialFor`. The compressive limit is also written as a positive number, 250 and
    // not -250.
    for (const auto& [key, limit] :
         {std::pair{"tensile_limit", material.tensileLimit}, std::pair{"compressive_limit", material.compressiveLimit}})
        if (limit && !(*limit > 0))
            table->fail(key, "both limits must be positive");
}

// Each of the three tables may be left out, and so may each key in them, apart from the pairs
// checked below. The optional values then stay empty.
void readOptionalTables(TableReader& root, Study& study) {
    if (std::optional<TableReader> mesh = root.table("mesh")) {
        study.accuracy = mesh->number("accuracy");
        study.defeature = mesh->number("defeature");
        mesh->finish();
        // Both ends are allowed here, unlike for Poisson's ratio.
        if (study.accuracy && !(*study.accuracy >= -1 && *study.accuracy <= 1))
            mesh->fail("accuracy", "the accuracy runs from -1 (coarse) to 1");
        if (study.defeature && !(*study.defeature >= -1))
            mesh->fail("defeature", "the defeature factor runs from -1 up; a larger one keeps more");
    }
    if (std::optional<TableReader> environment = root.table("environment")) {
        study.gravity = environment->vector("gravity");
        study.angularVelocity = environment->vector("angular_velocity");
        study.axisPoint = environment->vector("axis_point");
        study.referenceTemperature = environment->number("reference_temperature");
        study.temperature = environment->number("temperature");
        environment->finish();
        // True when just one of the two is given, and the message names the other: `temperature =
        // 80` alone asks for "environment.reference_temperature".
        if (study.temperature.has_value() != study.referenceTemperature.has_value())
            environment->fail(study.temperature ? "reference_temperature" : "temperature",
                              "missing; a temperature needs both temperature and reference_temperature");
        // The reverse is allowed: an angular velocity without an axis point passes.
        if (study.axisPoint && !study.angularVelocity)
            environment->fail("angular_velocity", "missing; an axis_point needs the angular_velocity");
    }
    if (std::optional<TableReader> settings = root.table("settings")) {
        // The names of settings are not checked here, as each key found is asked for and `finish`
        // has none left to refuse. Values must be texts, so `name = 3` fails and `name = "3"`
        // passes. The loop stays valid because asking changes the reader's set and not the table.
        for (const auto& [key, value] : settings->content()) {
            const std::string name(key.str());
            study.settings[name] = settings->requiredText(name, "the value in quotes");
        }
        settings->finish();
    }
}

/// What the study asks of the material: refused here, since the engine would compute nothing or nonsense.
void requireMaterialFor(TableReader& root, const Study& study) {
    const StudyMaterial& material = study.material;
    // Always throws. The message points at the [material] table, since the missing key has no
    // line.
    const auto needs = [&](const char* key, const std::string& why) {
        throw BadInput(root.place("material").problem(std::string(key) + " is missing; " + why + " needs it"));
    };
    const bool hasModes = std::ranges::any_of(
        study.results, [](const ResultRequest& result) { return result.engineType == ResultType::FrequencyMode; });
    if (!material.density && hasModes)
        needs("density", "a mode");
    // The test is whether gravity is given, not how large it is, so [0, 0, 0] needs a density too.
    if (!material.density && study.gravity)
        needs("density", "gravity");
    if (!material.density && study.angularVelocity)
        needs("density", "a rotation");
    // Testing one temperature is enough, since `readOptionalTables` lets them through only as a
    // pair.
    if (!material.thermalExpansion && study.temperature)
        needs("thermal_expansion", "a temperature");
    for (const ResultRequest& result : study.results) {
        const bool needsCompressive = result.safety == SafetyTheory::CoulombMohr;
        // Every safety theory needs the tensile limit, and Coulomb-Mohr needs the compressive one
        // as well.
        if (result.safety != SafetyTheory::None && !material.tensileLimit)
            needs("tensile_limit", "the result " + result.name);
        if (needsCompressive && !material.compressiveLimit)
            needs("compressive_limit", "the result " + result.name);
    }
}

void checkNames(const Study& study) {
    std::set<std::string, std::less<>> names;
    for (const ResultRequest& result : study.results) {
        // The message points at the later of the two. Two results of type "equivalent_stress"
        // without names end up here, because each takes its type as its name.
        if (!names.insert(result.name).second)
            throw BadInput(result.place.problem("two results are named '" + result.name + "'; give one a name"));
        // results.vtu holds the displacements under this name.
        if (result.name == "displacement")
            throw BadInput(result.place.problem("the name 'displacement' is taken by the displacements; give another"));
    }
    // Runs over the complete set of names, so a plot may stand before its result in the study.
    for (const PlotRequest& plot : study.plots)
        if (!names.contains(plot.result))
            throw BadInput(plot.place.problem("no result is named '" + plot.result + "'"));
}

// Reads every table first and then checks what concerns several of them at once, so those checks
// can rely on values that are valid on their own.
Study readRoot(TableReader root, const fs::path& file) {
    Study study;
    study.file = file;
    const std::string part = root.requiredText("part", "the STEP file of the part, relative to the study");
    // The path is taken from the study's folder and not from the working directory. An absolute
    // path replaces the folder.
    study.part = file.parent_path() / part;
    study.partPlace = root.place("part");
    if (const toml::node* solid = root.node("solid")) {
        // An exact integer is required, and the upper bound keeps the cast to `int` below from
        // overflowing. Without the key `solid` keeps its default.
        const std::optional<std::int64_t> number = solid->value_exact<std::int64_t>();
        if (!number || *number < 1 || *number > std::numeric_limits<int>::max())
            root.fail("solid", "expected the number of a solid in the file, from 1");
        study.solid = int(*number);
    }
    study.units = root.requiredText("units", "the units of every number in the study: m, cm, mm, ft or in");
    // Only notes the system; the numbers of the study are stored as they were written.
    if (const std::optional<std::int32_t> system = unitSystemNamed(study.units))
        study.unitSystem = *system;
    else
        root.fail("units", "unknown units '" + study.units + "'; one of m, cm, mm, ft and in");

    readMaterial(root, study);
    readOptionalTables(root, study);
    for (TableReader& table : root.tables("support"))
        study.supports.push_back(readCondition(std::move(table), true));
    for (TableReader& table : root.tables("load"))
        study.loads.push_back(readCondition(std::move(table), false));
    for (TableReader& table : root.tables("result"))
        study.results.push_back(readResult(std::move(table)));
    for (TableReader& table : root.tables("plot"))
        study.plots.push_back(readPlot(std::move(table)));
    // Comes before the checks for empty lists, so a misspelt [[supports]] is reported as an
    // unknown key and not as a study without supports.
    root.finish();

    // Counts [[support]] tables only. A displacement is read as a load and does not satisfy this,
    // while a study without any load passes.
    if (study.supports.empty())
        throw BadInput(root.place("support").problem("no support; a part that is free to move has no static answer, "
                                                     "so add a [[support]]"));
    if (study.results.empty())
        throw BadInput(root.place("result").problem("no result asked for; add a [[result]]"));
    requireMaterialFor(root, study);
    checkNames(study);
    return study;
}

} // namespace

// Gives only the file's name and not its folder, as in "study.toml:12: load[1].value: expected
// three numbers, as [x, y, z]". Without a key that part is left out.
std::string StudyPlace::problem(const std::string& text) const {
    return file.filename().string() + ":" + std::to_string(line) + ": " + (key.empty() ? "" : key + ": ") + text;
}

// Safety results are tested by their theory, because `readResult` sets no engine type for them.
bool Study::asksForStatic() const {
    return std::ranges::any_of(results, [](const ResultRequest& result) {
        return result.safety != SafetyTheory::None || isLinearStaticResult(result.engineType);
    });
}

// The match is exact, so "MM" or "metre" is unknown. An empty result leaves the error to the
// caller.
std::optional<std::int32_t> unitSystemNamed(std::string_view units) {
    constexpr std::array<std::pair<std::string_view, std::int32_t>, 5> kUnits{{
        {"m", unit_system::kMetre},
        {"cm", unit_system::kCentimetre},
        {"mm", unit_system::kMillimetre},
        {"ft", unit_system::kFoot},
        {"in", unit_system::kInch},
    }};
    for (const auto& [name, system] : kUnits)
        if (name == units)
            return system;
    return std::nullopt;
}

Study readStudy(const fs::path& file) {
    std::error_code error;
    // With an error code these calls do not throw, so an unreadable path ends in the message below
    // and not in a filesystem exception.
    if (!fs::is_regular_file(file, error))
        throw BadInput("cannot read the study " + file.string() + ": " +
                       (fs::exists(file, error) ? "it is not a file" : "no such file"));
    try {
        // The readers refer to this table, so it must live until `readRoot` returns. The study
        // takes its own copies of what it needs.
        const toml::table content = toml::parse_file(file.string());
        return readRoot(TableReader(content, "", file), file);
    } catch (const toml::parse_error& syntax) {
        // Turns the parser's exception into the same kind of error and the same "file:line:" form
        // as the other problems of a study, so callers need not know the parser.
        throw BadInput(file.filename().string() + ":" + std::to_string(syntax.source().begin.line) +
                       ": syntax error: " + std::string(syntax.description()));
    }
}

} // namespace tessara::host
