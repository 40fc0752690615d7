/*
 * Writes tetrahedra, triangles or edges as a text mesh, and reads points and index triples from
 * text to make nodes and faces of them. A dump gathers the nodes and edges of its elements,
 * numbers them, and writes the node lines before the element lines that refer to them. For the way
 * back, the points become nodes first, since the triples are indices into that node list. Failures
 * to open, write or parse a file come back as a status.
 */
#include "mesher/entities/debug_export.h"

#include "mesher/entities/gather.h"
#include "mesher/foundation/output.h"
#include "platform/paths.h"

#include <algorithm>
#include <fstream>
#include <locale>
#include <optional>
#include <string>

namespace tessara::mesher {

namespace {

constexpr int kFileNameSize = 80;
constexpr int kMeshOffset = 1000;
constexpr int kSingleTetOffset = 20;
// A ten-node tetrahedron thus puts eight numbers on its first line and two on a `more` line.
constexpr std::size_t kNumbersPerLine = 8;

/// The word typed at the console, unless there is a default and the console does not prefer the word.
std::string askFileName(const char* defaultName = nullptr) {
    char typed[kFileNameSize] = "";
    TSConsole* console = mesherConsole();
    const bool preferred = console && console->readString("Enter output file name: ", typed, kFileNameSize);
    return nativePath(preferred || !defaultName ? typed : defaultName);
}

/// Every line is flushed, so that a file is of use even when the run goes on to crash.
class MeshText {
public:
    // The classic locale keeps digit grouping and decimal commas out of the numbers: 1000 must not
    // come out as 1,000.
    explicit MeshText(const std::string& path) : out_(path) { out_.imbue(std::locale::classic()); }

    void line(const auto& first, const auto&... words) {
        out_ << first;
        ((out_ << ' ' << words), ...);
        out_ << std::endl;
    }
    void node(int number, const Point3& p, const auto&... comment) { line("node", number, p.x, p.y, p.z, comment...); }
    void shape(const char* name) {
        line("define 1", name);
        line("use 1");
    }
    void element(std::span<const int> numbers, const auto&... comment) {
        out_ << "element";
        for (std::size_t i = 0; i < numbers.size(); ++i)
            out_ << (i == kNumbersPerLine ? "\nmore " : " ") << numbers[i];
        // Ends the line begun above; the empty first word only sets a space between the last
        // number and the comment.
        line("", comment...);
    }
    /// Fails when the file could not be created, or any of it not be written.
    Status finish() {
        // Closing before the test lets a failure to write the last of the buffer show in the
        // stream's state. A file that never opened has already set it.
        out_.close();
        return out_ ? Status::Ok : fail();
    }

private:
    std::ofstream out_;
};

/// How much the comments of the node lines tell.
enum class Detail { EdgeIds, EdgeTopoids, NodesToo };

/// The numbers of the corners and mid-side points of a set of elements.
class NodeNumbers {
public:
    // Relies on the closure's lists being in order of id: the last node then has the highest
    // number, and the mid-side points follow it without a clash. If the last node has id 41, its
    // number is 42 and the first mid-side point gets 43. Gaps in the node ids stay gaps in the
    // numbers.
    template <class Entity>
    explicit NodeNumbers(const PointerList<Entity>& elements)
        : closure_(ClosureGatherer::of(elements, kGatherNodes | kGatherEdges)),
          firstMidSide_(closure_.nodes.empty() ? 1 : of(*closure_.nodes.back()) + 1) {}

    // Ids may start at 0, numbers in the file at 1.
    static int of(const MBE0& node) { return node.getId() + 1; }
    /// Nothing for an edge of none of the elements.
    std::optional<int> of(const MBE1& edge) const {
        const auto& edges = closure_.edges;
        const auto place = std::lower_bound(edges.begin(), edges.end(), &edge, ById{});
        // The search gives the first edge whose id is not lower, which may be another edge, so the
        // pointer itself is compared too.
        if (place == edges.end() || *place != &edge)
            return std::nullopt;
        // With a first mid-side number of 43, the third edge of the list gets 45.
        return firstMidSide_ + static_cast<int>(place - edges.begin());
    }

    /// The corners, then the mid-side points.
    Status ofElement(const auto& corners, const auto& edges, std::vector<int>& numbers) const {
        numbers.clear();
        for (const MBE0* corner : corners)
            numbers.push_back(of(*corner));
        for (const MBE1* edge : edges) {
            const std::optional<int> number = of(*edge);
            if (!number)
                return fail(" main utilities ", 0, " Can't find node in list ");
            numbers.push_back(*number);
        }
        return Status::Ok;
    }

    void write(MeshText& text, Detail detail) const {
        for (const MBE0* node : closure_.nodes) {
            if (detail == Detail::NodesToo)
                text.node(of(*node), node->getPosition(), "# node", node->getId(), "on",
                          node->getPoint().getPrimeTopoid());
            else
                text.node(of(*node), node->getPosition());
        }
        // Counts along the same list in which `of` finds an edge's place, so both give an edge the
        // same number. Skipping an edge here would shift all that follow.
        int number = firstMidSide_;
        for (const MBE1* edge : closure_.edges) {
            if (detail == Detail::EdgeIds)
                text.node(number++, edge->getMidPoint(), "# edge", edge->getId());
            else
                text.node(number++, edge->getMidPoint(), "# edge", edge->getId(), "on", edge->getTopoid());
        }
    }

private:
    EntityClosure closure_;
    int firstMidSide_;
};

Status writeElement(MeshText& text, const NodeNumbers& numbers, const MBE3& tet) {
    std::vector<int> n;
    TS_TRY(numbers.ofElement(tet.getMBE0s(), tet.getMBE1s(), n));
    text.element(n, "# metric", tet.getMetric(), "tetrahedron", tet.getId());
    return Status::Ok;
}

/// As a quadrilateral with one side collapsed into corner 2.
Status writeElement(MeshText& text, const NodeNumbers& numbers, const MBE2& face) {
    std::vector<int> n;
    TS_TRY(numbers.ofElement(face.getMBE0s(), face.getMBE1s(), n));
    // The corners are n0, n1, n2 and n2 again. Then come the mid-side points in the order of the
    // sides: n3 and n4 for the first two edges, n2 for the side without length, n5 for the third
    // edge.
    text.element(std::array{n[0], n[1], n[2], n[2], n[3], n[4], n[2], n[5]}, "# triangle", face.getId(), "quality",
                 face.getQuality(), "on", face.getTopoid());
    text.line("# edges", face.getMBE1(0)->getId(), face.getMBE1(1)->getId(), face.getMBE1(2)->getId());
    return Status::Ok;
}

/// As two lines that meet at the mid-side point.
Status writeElement(MeshText& text, const NodeNumbers& numbers, const MBE1& edge) {
    std::vector<int> n;
    TS_TRY(numbers.ofElement(edge.getMBE0s(), std::array{&edge}, n));
    // n0 and n1 are the ends and n2 is the mid-side point, so the halves run n0 to n2 and n2 to
    // n1.
    for (const auto& half : {std::array{n[0], n[2]}, std::array{n[2], n[1]}})
        text.element(half, "# on", edge.getTopoid(), "edge", edge.getId());
    return Status::Ok;
}

struct ExportKind {
    const char* defaultName;
    const char* shape;
};
constexpr ExportKind kTets{"elements.dat", "tet10"};
constexpr ExportKind kFaces{"faces.dat", "quad8"};
constexpr ExportKind kEdges{"edges.dat", "line2"};

// Takes the list by value, so that sorting it and dropping duplicates leaves the caller's list as
// it was. An element listed twice is written once.
template <class Entity>
Status dump(PointerList<Entity> elements, const ExportKind& kind, Detail detail) {
    MeshText text(askFileName(kind.defaultName));
    elements.sortUnique();
    const NodeNumbers numbers(elements);
    numbers.write(text, detail);
    text.shape(kind.shape);
    for (const Entity* element : elements)
        TS_TRY(writeElement(text, numbers, *element));
    text.line("offset", kMeshOffset);
    return text.finish();
}

template <class Entity>
PointerList<Entity> allRegistered() {
    return PointerList<Entity>::from(Entity::getRegistry().toVector());
}

/// Grows `entries` only by what has been read, whatever the count claims.
template <class Entry>
Status readCounted(std::vector<Entry>& entries, auto readEntry) {
    // On failure the entries read so far stay in the list: a count of 3 followed by two entries
    // fails with two in it. Callers must go by the status, not by the size.
    entries.clear();
    std::ifstream in(askFileName());
    in.imbue(std::locale::classic());
    int count = 0;
    if (!(in >> count) || count < 0)
        return fail();
    for (int i = 0; i < count; ++i) {
        Entry entry{};
        if (!readEntry(in, entry))
            return fail();
        entries.push_back(entry);
    }
    return Status::Ok;
}

} // namespace

Status dumpMBE3List(const PointerList<MBE3>& tets) {
    return dump(tets, kTets, Detail::EdgeTopoids);
}

Status dumpAllMBE3s() {
    return dump(allRegistered<MBE3>(), kTets, Detail::NodesToo);
}

Status dumpMBE2List(const PointerList<MBE2>& faces) {
    return dump(faces, kFaces, Detail::EdgeTopoids);
}

Status dumpAllMBE2s() {
    return dump(allRegistered<MBE2>(), kFaces, Detail::NodesToo);
}

Status dumpMBE1List(const PointerList<MBE1>& edges) {
    return dump(edges, kEdges, Detail::EdgeIds);
}

Status dumpAllMBE1s() {
    return dump(allRegistered<MBE1>(), kEdges, Detail::EdgeIds);
}

// Keeps the caller's order and any duplicates, unlike the mesh dumps. It shares its default name
// with the face dumps, so under that name the later file replaces the earlier.
Status dumpMBE2Ids(const PointerList<MBE2>& faces) {
    MeshText text(askFileName(kFaces.defaultName));
    for (const MBE2* face : faces)
        text.line(face->getId());
    return text.finish();
}

// Numbers the positions from 1 in the order they come, without regard to node ids, so the file
// stands alone and does not match the numbers of the other dumps. The name is fixed: each call
// overwrites the file of the one before.
Status MBE3::dumpToFile() const {
    MeshText text("mbe3.dat");
    std::vector<int> numbers;
    for (const Point3& position : getNodePositions()) {
        numbers.push_back(static_cast<int>(numbers.size()) + 1);
        text.node(numbers.back(), position);
    }
    text.shape(kTets.shape);
    text.element(numbers);
    text.line("offset", kSingleTetOffset);
    return text.finish();
}

Status readIndexTriples(std::vector<IndexTriple>& triples) {
    return readCounted(triples, [](std::istream& in, IndexTriple& triple) {
        int ignored = 0;
        // An entry is three indices from 1 and a fourth number that is read only to get past it:
        // "4 5 6 0" becomes 3, 4, 5. An index below 1 fails, as it would turn negative.
        if (!(in >> triple[0] >> triple[1] >> triple[2] >> ignored) || std::ranges::min(triple) < 1)
            return false;
        for (int& index : triple)
            --index;
        return true;
    });
}

// The number in front of each point is skipped, so a point's index is its place in the file: the
// first is 0, whatever number it bears.
Status readPoints(std::vector<Point3>& points) {
    return readCounted(points, [](std::istream& in, Point3& point) {
        int ignored = 0;
        return static_cast<bool>(in >> ignored >> point.x >> point.y >> point.z);
    });
}

// Appends one node per point in the same order, which keeps the indices of the triples valid if
// the list was empty before. Nodes made before a failure stay in the list.
Status makeMBE0sFromPoints(Topoid topoid, std::span<const Point3> points, PointerList<MBE0>& nodes,
                           const Links& nodeLinks) {
    for (const Point3& position : points) {
        auto point = std::make_unique<MBPoint>(position, topoid);
        // Has to come before the move below, which leaves `point` null.
        point->setMovable(false);
        MBE0* node = MBE0::init(std::move(point), nodeLinks);
        if (!node)
            return fail();
        nodes.append(node);
    }
    return Status::Ok;
}

// The triples count from 0, as `readIndexTriples` leaves them, and must fit the given nodes.
// Without nodes the first triple fails, while an empty set of triples succeeds. Faces made before
// a failure stay in the list.
Status makeMBE2sFromTriples(Topoid topoid, std::span<const IndexTriple> triples, const PointerList<MBE0>& nodes,
                            PointerList<MBE2>& faces, const LinkSets& links) {
    for (const auto& [a, b, c] : triples) {
        MBE2* face = nodes.empty() ? nullptr : MBE2::init(topoid, true, {nodes.at(a), nodes.at(b), nodes.at(c)}, links);
        if (!face)
            return fail();
        face->setGrowOnSide(1, true);
        face->setOnModelFace(true);
        faces.append(face);
    }
    return Status::Ok;
}

} // namespace tessara::mesher
