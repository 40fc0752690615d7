/*
 * Keeps the loads and constraints of single nodes, along with moments and node groups, and stores
 * them in an archive. Nodal data lies in a dense vector, with a hash map from node number to
 * position beside it. Setters go through entryFor, which makes a missing entry, and getters
 * through entryOf, which never does. Only the vector is saved; loading rebuilds the map by passing
 * each entry through entryFor again.
 */
#include "interfaces/load_table.h"

#include "host/objects/class_families.h"
#include "interfaces/archive_fields.h"

#include <unordered_map>
#include <utility>

namespace tessara::host {
namespace {

// Saving and loading share this one list, so the order of the fields cannot differ between them.
// Changing it changes the stored form.
bool nodalLoadFields(auto& load, auto& transfer) {
    return transfer(load.node, load.displacement, load.force, load.frame);
}

bool momentFields(auto& moment, auto& transfer) {
    return transfer(moment.moment, moment.frame, moment.nodes, moment.boxMin, moment.boxMax);
}

class LoadTable final : public NodalLoadTable {
public:
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t version) override;

    // Creates the node's entry if needed and leaves its other components, force and frame as they
    // were. The component is used directly as an index, so the caller must keep it in range.
    void constrain(std::int32_t node, int component, double displacement) override {
        entryFor(node).displacement[component] = displacement;
    }
    std::optional<double> getConstraint(std::int32_t node, int component) const override {
        return entryOf(node).displacement[component];
    }
    void setForce(std::int32_t node, const Xyz& force) override { entryFor(node).force = force; }
    std::optional<Xyz> getForce(std::int32_t node) const override { return entryOf(node).force; }
    void setNodeFrame(std::int32_t node, const Xyz& angles) override { entryFor(node).frame = angles; }
    std::optional<Xyz> getNodeFrame(std::int32_t node) const override { return entryOf(node).frame; }

    void addMoment(MomentLoad moment) override { moments_.push_back(std::move(moment)); }
    void addNodeGroup(std::span<const std::int32_t> nodes) override {
        groups_.emplace_back(nodes.begin(), nodes.end());
    }

    std::span<const NodalLoad> getNodalLoads() const override { return entries_; }
    std::span<const MomentLoad> getMoments() const override { return moments_; }
    std::span<const std::vector<std::int32_t>> getNodeGroups() const override { return groups_; }

private:
    /// The node's entry, which is made when it has none.
    NodalLoad& entryFor(std::int32_t node) {
        // The current size is the position a new entry will take. With two entries present, an
        // unseen node 40 is mapped to 2 and its entry is then appended at 2. Positions are kept
        // instead of pointers because the vector moves its entries when it grows; for the same
        // reason the returned reference lasts only until another node is added.
        const auto [found, isNew] = entryOfNode_.try_emplace(node, entries_.size());
        if (isNew)
            entries_.emplace_back().node = node;
        return entries_[found->second];
    }

    const NodalLoad& entryOf(std::int32_t node) const {
        // One shared empty entry stands in for every node without data, so a query returns empty
        // values and adds nothing to the table.
        static const NodalLoad kUnloaded;
        const auto found = entryOfNode_.find(node);
        return found == entryOfNode_.end() ? kUnloaded : entries_[found->second];
    }

    std::vector<NodalLoad> entries_;
    std::unordered_map<std::int32_t, std::size_t> entryOfNode_;
    std::vector<MomentLoad> moments_;
    std::vector<std::vector<std::int32_t>> groups_;
};

bool LoadTable::save(TSArchive& archive) const {
    FieldWriter write(archive);
    write(static_cast<std::int32_t>(entries_.size()));
    for (const NodalLoad& entry : entries_)
        nodalLoadFields(entry, write);
    write(static_cast<std::int32_t>(moments_.size()));
    for (const MomentLoad& moment : moments_)
        momentFields(moment, write);
    return write(groups_);
}

bool LoadTable::load(TSArchive& archive, std::int32_t version) {
    if (version != kStoredVersion)
        return false;
    FieldReader read(archive);
    entries_.clear();
    entryOfNode_.clear();
    moments_.clear();
    NodalLoad entry;
    // Stops at the first entry that cannot be read. Should a node number occur twice, the later
    // entry overwrites the earlier one, so the table still has one entry per node.
    for (std::size_t left = read.count(sizeof(entry.node)); left > 0 && nodalLoadFields(entry, read); --left)
        entryFor(entry.node) = entry;
    MomentLoad moment;
    for (std::size_t left = read.count(sizeof(moment.moment)); left > 0 && momentFields(moment, read); --left)
        moments_.push_back(moment);
    return read(groups_);
}

} // namespace

void registerLoadTable(TSClassRegistry& registry) {
    registry.registerClass(ClassId::NodalLoadTable, creatorOf<LoadTable>, kStoredVersion);
}

} // namespace tessara::host
