/*
 * Turns a Boundary into a graph of cells for the solid, its faces, edges and vertices, joined by
 * use records. Builder works downwards: it adds a face, then asks for its edges, which ask for
 * their vertices, and a shared edge or vertex is made on the first request and found again later.
 * A use sits in two linked chains at once, its user's downward one and the used cell's upward one,
 * so the graph can be walked both ways. The chains hold bare pointers, so cells must stay where
 * they are for as long as the complex lives.
 */
#include "host/model/kernel/cell_complex.h"

#include "host/model/kernel/entity_geometry.h"

#include <forward_list>
#include <utility>

namespace tessara::host {
namespace {

struct Use final : QelUse {
    Use(const QelEntity& userEntity, const QelEntity& usedByIt, bool isSameWay)
        : owner(userEntity), used(usedByIt), sameWay(isSameWay) {}

    const QelEntity& user() const override { return owner; }
    const QelEntity& usedEntity() const override { return used; }
    const QelUse* nextDown() const override { return down; }
    const QelUse* nextUp() const override { return up; }
    bool sense() const override { return sameWay; }

    const QelEntity& owner;
    const QelEntity& used;
    bool sameWay;
    // Next use by the same owner, while `up` is the next use of the same used entity. Null ends
    // either chain.
    const QelUse* down = nullptr;
    const QelUse* up = nullptr;
};

Closure closureOf(const Boundary::Edge& edge) {
    // Tested first, so that a full circle counts as a closed curve and only a circle with two
    // distinct ends as an open arc.
    if (edge.isClosed())
        return Closure::ClosedCurve;
    return edge.circle() ? Closure::OpenArc : Closure::Other;
}

} // namespace

class Cell final : public QelEntity {
public:
    Cell(Topoid id, EntityGeometry geometry, Closure closure, bool sameSense)
        : id_(id), geometry_(std::move(geometry)), closure_(closure), sameSense_(sameSense) {}

    const QelUse* firstDownUse() const override { return firstDown_; }
    const QelUse* firstUpUse() const override { return firstUp_; }
    int dimension() const override { return topoidDimension(id_); }
    Topoid id() const override { return id_; }
    GeomType geomType() const override { return geometry_.type; }
    Closure closure() const override { return closure_; }
    const QelGeometry* geometry() const override { return geometry_.evaluator.get(); }
    const QelAnalyticData* analyticData() const override { return geometry_.description.get(); }
    bool sameSense() const override { return sameSense_; }

    /// Appends the use to this cell's chain and to that of `used`.
    void addUse(Cell& used, bool sense = true) {
        // A forward list never moves its elements, so both chains may point into it. It stores the
        // newest first, but walks follow the chains, which keep the order of the calls.
        Use& use = uses_.emplace_front(*this, used, sense);
        *std::exchange(downEnd_, &use.down) = &use;
        *std::exchange(used.upEnd_, &use.up) = &use;
    }

private:
    Topoid id_;
    EntityGeometry geometry_;
    Closure closure_;
    bool sameSense_;
    std::forward_list<Use> uses_;
    const QelUse* firstDown_ = nullptr;
    const QelUse* firstUp_ = nullptr;
    // Where the next use is to be written, so that appending needs no walk. It points into the
    // cell itself at first, so a cell must not be copied or moved.
    const QelUse** downEnd_ = &firstDown_;
    const QelUse** upEnd_ = &firstUp_;
};

class CellComplex::Builder {
public:
    Builder(const Boundary& boundary, CellComplex& complex)
        : boundary_(boundary), complex_(complex), vertices_(boundary.vertices.size()), edges_(boundary.edges.size()) {}

    void build() {
        Cell& region = add(kVolumeDimension, {});
        for (const Boundary::Face& face : boundary_.faces)
            region.addUse(addFace(face));
    }

private:
    Cell& add(int dimension, EntityGeometry geometry, Closure closure = Closure::Other, bool sameSense = true) {
        // The count is read before the cell goes in, so numbers start at 1: the first face is
        // number 1 at index 0, which is how find() looks it up.
        const Topoid id = makeTopoid(dimension, complex_.count(dimension) + 1);
        return *complex_.cells_[std::size_t(dimension)].emplace_back(
            std::make_unique<Cell>(id, std::move(geometry), closure, sameSense));
    }

    Cell& vertex(std::size_t index) {
        if (!vertices_[index])
            vertices_[index] = &add(kVertexDimension, geometryOf(boundary_.vertices[index]));
        return *vertices_[index];
    }

    Cell& edge(std::size_t index) {
        if (!edges_[index]) {
            const Boundary::Edge& source = boundary_.edges[index];
            edges_[index] = &add(kEdgeDimension, geometryOf(source), closureOf(source));
            edges_[index]->addUse(vertex(source.start));
            // Start and end are the same vertex on a closed edge, which therefore uses it once.
            if (!source.isClosed())
                edges_[index]->addUse(vertex(source.end));
        }
        return *edges_[index];
    }

    Cell& addFace(const Boundary::Face& face) {
        // A bearing load takes a hole's ends from its first two uses.
        const auto isFullCircle = [&](const Boundary::EdgeUse& use) {
            return boundary_.edges[use.edge].isClosed() && boundary_.edges[use.edge].circle();
        };
        std::vector<Boundary::EdgeUse> uses = face.uses;
        // With any other number of full circles the face stays Closure::Other and its uses keep
        // their order.
        const bool isFullCylinder = face.isRing() && std::ranges::count_if(uses, isFullCircle) == 2;
        if (isFullCylinder)
            std::ranges::stable_partition(uses, isFullCircle);

        Cell& cell = add(kFaceDimension, geometryOf(face), isFullCylinder ? Closure::FullCylinder : Closure::Other,
                         face.normalIsOutward);
        for (const Boundary::EdgeUse& use : uses)
            cell.addUse(edge(use.edge), use.isForward);
        if (face.apex)
            cell.addUse(vertex(*face.apex));
        return cell;
    }

    const Boundary& boundary_;
    CellComplex& complex_;
    std::vector<Cell*> vertices_;
    std::vector<Cell*> edges_;
};

CellComplex::CellComplex(const Boundary& boundary) {
    Builder(boundary, *this).build();
}

// Defined here because deleting through unique_ptr needs the complete Cell, which the header only
// declares.
CellComplex::~CellComplex() = default;

std::uint32_t CellComplex::count(int dimension) const {
    return std::uint32_t(cells_.at(std::size_t(dimension)).size());
}

const QelEntity* CellComplex::find(Topoid id) const {
    const auto& cells = cells_[std::size_t(topoidDimension(id))];
    const std::uint32_t number = topoidNumber(id);
    return number >= 1 && number <= cells.size() ? cells[number - 1].get() : nullptr;
}

} // namespace tessara::host
