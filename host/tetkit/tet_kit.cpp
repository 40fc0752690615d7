// The kit's entries. TetGen has live assertions and no way to be stopped, so it works in a child process, where an
// abort or an endless loop is only an error code. The output is kept here, not in the caller's work array, and the kit
// therefore never asks for a larger one.

#include "interfaces/tet_kit.h"

#include "host/isolation/isolation.h"
#include "host/tetkit/fill.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace tessara::host {
namespace {

/// The last run's fill, without the input nodes. Each half is dropped when it has been copied.
constinit Fill output;

bool mayGoOn(std::int32_t code, std::int32_t percent = 0) {
    return !ghs3dInterface.progressHook || ghs3dInterface.progressHook(code, percent, 0) != kKitStop;
}

/// Nothing unless all coordinates are finite and every triangle has three different nodes.
std::optional<ClosedSurface> readSurface(std::span<const double> nodes, std::span<const std::int32_t> triangles) {
    const auto isNode = [&](std::int32_t number) { return number >= 1 && number <= std::ssize(nodes) / 3; };
    if (!std::ranges::all_of(nodes, [](double x) { return std::isfinite(x); }) ||
        !std::ranges::all_of(triangles, isNode))
        return std::nullopt;

    ClosedSurface surface;
    for (std::size_t i = 0; i < nodes.size(); i += 3)
        surface.nodes.push_back({nodes[i], nodes[i + 1], nodes[i + 2]});
    for (std::size_t i = 0; i < triangles.size(); i += 3) {
        const std::int32_t a = triangles[i] - 1, b = triangles[i + 1] - 1, c = triangles[i + 2] - 1;
        if (a == b || b == c || c == a)
            return std::nullopt;
        surface.triangles.push_back({a, b, c});
    }
    return surface;
}

/// The child's answer: this, then the created points, then the tetrahedra.
struct AnswerHead {
    KitError error;
    std::uint32_t pointCount;
    std::uint32_t tetCount;
};

template <class Item>
void append(std::string& bytes, std::span<const Item> items) {
    bytes.append(reinterpret_cast<const char*>(items.data()), items.size_bytes());
}

template <class Item>
std::vector<Item> take(std::string_view& bytes, std::size_t count) {
    std::vector<Item> items(count);
    bytes.remove_prefix(bytes.copy(reinterpret_cast<char*>(items.data()), count * sizeof(Item)));
    return items;
}

std::string fillInChild(const ClosedSurface& surface) {
    Fill fill = fillWithTetGen(surface);
    removeFlatTets(surface, fill);
    const auto created = std::span<const Xyz>(fill.points).subspan(surface.nodes.size());
    const AnswerHead head{checkFill(surface, fill), std::uint32_t(created.size()), std::uint32_t(fill.tets.size())};

    std::string bytes;
    append<AnswerHead>(bytes, {&head, 1});
    append<Xyz>(bytes, created);
    append<NodeQuad>(bytes, fill.tets);
    return bytes;
}

/// Some tens of times the processor time that a sound surface takes.
std::chrono::seconds timeLimit(const ClosedSurface& surface) {
    constexpr std::size_t kLeastSeconds = 5, kTrianglesPerSecond = 500;
    return std::chrono::seconds(kLeastSeconds + surface.triangles.size() / kTrianglesPerSecond);
}

KitError fillSurface(const ClosedSurface& surface) {
    constexpr std::int32_t kDone = 100;
    if (!mayGoOn(kit_report::kPreparing, kDone) || !mayGoOn(kit_report::kFilling))
        return KitError::Stopped;

    bool stopped = false;
    const auto keepWaiting = [&stopped] { return !(stopped = !mayGoOn(kit_report::kStillWorking)); };
    const auto answer = runIsolated([&] { return fillInChild(surface); }, timeLimit(surface), keepWaiting);
    // A Ctrl-C at the terminal ends the child before the next question is due.
    if (stopped || !keepWaiting())
        return KitError::Stopped;
    if (!answer)
        return KitError::NotFilled;

    std::string_view bytes = *answer;
    const AnswerHead head = take<AnswerHead>(bytes, 1).front();
    if (head.error != KitError::None)
        return head.error;
    if (!mayGoOn(kit_report::kOptimising, kDone))
        return KitError::Stopped;
    output.points = take<Xyz>(bytes, head.pointCount);
    output.tets = take<NodeQuad>(bytes, head.tetCount);
    return KitError::None;
}

KitError run(std::int32_t nodeCount, const double* nodes, std::int32_t triangleCount,
             const std::int32_t* triangles) noexcept {
    constexpr std::int32_t kOfOneTet = 4;
    if (nodeCount < kOfOneTet || triangleCount < kOfOneTet || nodeCount != ghs3dInterface.inputNodeCount)
        return KitError::BadInput;
    try {
        const auto surface =
            readSurface({nodes, 3 * std::size_t(nodeCount)}, {triangles, 3 * std::size_t(triangleCount)});
        return surface ? fillSurface(*surface) : KitError::BadInput;
    } catch (...) {
        return KitError::NotFilled;
    }
}

/// Hands over the items, with `offset` added to each number.
template <class Item, class Number>
KitError handOver(std::vector<Item>& kept, std::int32_t count, Number offset, Number* numbers) {
    if (count != std::ssize(kept))
        return KitError::NoOutput;
    for (const Item& item : std::vector<Item>(std::move(kept)))
        for (const Number number : item)
            *numbers++ = number + offset;
    return KitError::None;
}

} // namespace
} // namespace tessara::host

namespace tessara {

constinit Ghs3dInterface ghs3dInterface;

void ghs3dMesh(const std::int32_t& /*runOption*/, const std::int32_t& /*outputUnit*/, std::int32_t* /*work*/,
               const std::int32_t& /*workWords*/, std::int32_t& nodeCount, const double* nodes,
               std::int32_t& triangleCount, const std::int32_t* triangles, std::int32_t& extraCount,
               const double* /*extraPoints*/, const double* /*extraValues*/, std::int32_t& listCount1,
               const std::int32_t* /*list1*/, std::int32_t& listCount2, const std::int32_t* /*list2*/,
               const std::int32_t& /*optimisationLevel*/, const float& /*gradation*/,
               const std::int32_t& /*printLevel*/, std::int32_t& pointCount, std::int32_t& tetCount,
               std::int32_t* /*report*/, std::int32_t& error) {
    host::output = {};
    // This kit takes nothing beside the surface, and says so rather than ignore it.
    const bool hasMore = extraCount != 0 || listCount1 != 0 || listCount2 != 0;
    error = std::int32_t(hasMore ? host::KitError::BadInput : host::run(nodeCount, nodes, triangleCount, triangles));
    pointCount = std::int32_t(host::output.points.size());
    tetCount = std::int32_t(host::output.tets.size());
}

void ghs3dGetPoints(const std::int32_t* /*work*/, const std::int32_t& pointCount, double* points,
                    const std::int32_t& /*printLevel*/, std::int32_t& /*scratch*/, std::int32_t& error) {
    error = std::int32_t(host::handOver(host::output.points, pointCount, 0.0, points));
}

void ghs3dGetTets(const std::int32_t* /*work*/, const std::int32_t& tetCount, std::int32_t* tets,
                  const std::int32_t& /*printLevel*/, std::int32_t& /*scratch*/, std::int32_t& error) {
    error = std::int32_t(host::handOver(host::output.tets, tetCount, 1, tets));
}

} // namespace tessara
