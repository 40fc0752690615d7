/*
 * Turns entity events into changes of the queues that hold the entities. Each `react` passes its
 * event to the shared `follow` or `followFront`, or picks out the events it obeys itself, and a
 * null handle stands for an entity that is not queued. The element link also adds up volume while
 * it has a clock: a creation goes on to `reportFill`, which looks for a runaway fill and announces
 * the percentage.
 */
#include "mesher/entities/queue_links.h"

#include "mesher/attributes/options.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/output.h"

#include <algorithm>
#include <chrono>
#include <iomanip>

namespace tessara::mesher {

namespace {

constexpr std::int64_t kSecondsBetweenChecks = 10;
/// A fill that has passed this many tenths of the expected volume has run away.
constexpr int kRunawayTenths = 11;

/// Keeps the conversion defined whatever volume was expected.
int toPercent(double ratio) {
    constexpr double kLimit = 1e9;
    // A ratio of 0.5 gives 50. With an expected volume of 0 the ratio can be NaN, which gives 0,
    // or infinite, which is clamped to a value that still fits an int.
    return std::isnan(ratio) ? 0 : static_cast<int>(std::clamp(100.0 * ratio, -kLimit, kLimit));
}

} // namespace

Status MBE0ToNodeQueue::react(MBE& node, MBEHandle& handle, MBEEvent event) {
    return follow(node, handle, event);
}

Status MBE1ToEdgeQueue::react(MBE& edge, MBEHandle& handle, MBEEvent event) {
    return followFront(edge, handle, event);
}

Status MBE2ToFaceQueue::react(MBE& face, MBEHandle& handle, MBEEvent event) {
    const bool isAboutSides = event == MBEEvent::SideOpened || event == MBEEvent::SideClosed;
    // Creation, deletion, requeueing and `MoveToFront` still get through while the volume is being
    // improved.
    return isAboutSides && getMesherOption(Option::ImprovingVolume) ? Status::Ok : followFront(face, handle, event);
}

Status MBE3ToBadTetQueue::react(MBE& tet, MBEHandle& handle, MBEEvent event) {
    if (event == MBEEvent::Deleted)
        return unlink(handle);
    if (event == MBEEvent::BadTet)
        append(tet, handle);
    else if (event == MBEEvent::ForgetHandle)
        handle = nullptr;
    return Status::Ok;
}

Status MBE3ToElemImpQueue::react(MBE& tet, MBEHandle& handle, MBEEvent event) {
    if (event == MBEEvent::Deleted)
        return unlink(handle);
    const bool isOffer = event == MBEEvent::Created || event == MBEEvent::QueueForImprovement;
    // The bound is strict: a metric of 1.9 is queued and 2.0 is not. A queued tetrahedron whose
    // metric rises later stays queued, since only `Deleted` unlinks it here.
    if (isOffer && static_cast<MBE3&>(tet).getMetric() < kPoorMetric)
        append(tet, handle);
    else if (event == MBEEvent::ForgetImprovementHandle)
        handle = nullptr;
    return Status::Ok;
}

std::int64_t MBE3ToElemQueue::wallClock() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set. Only differences between its
    // readings mean anything.
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

void MBE3ToElemQueue::setTarget(PointerQueue<MBE3>& queue) {
    QueueLink::setTarget(queue);
    clock_ = nullptr;
    expectedVolume_ = 0.0;
}

void MBE3ToElemQueue::setTargetWithVolume(PointerQueue<MBE3>& queue, double expectedVolume, Clock clock) {
    QueueLink::setTarget(queue);
    clock_ = clock;
    expectedVolume_ = expectedVolume;
    startTime_ = lastReportTime_ = clock();
}

Status MBE3ToElemQueue::react(MBE& tet, MBEHandle& handle, MBEEvent event) {
    // The queue is changed first, so when `reportFill` fails the new tetrahedron is already queued
    // and counted.
    TS_TRY(follow(tet, handle, event));
    if (clock_ && event == MBEEvent::Deleted) {
        runningVolume_ -= static_cast<MBE3&>(tet).getSixVolume();
    } else if (clock_ && event == MBEEvent::Created) {
        runningVolume_ += static_cast<MBE3&>(tet).getSixVolume();
        TS_TRY(reportFill());
    }
    return Status::Ok;
}

Status MBE3ToElemQueue::reportFill() {
    const double ratio = runningVolume_ / expectedVolume_;
    if (const std::int64_t now = clock_(); now - lastReportTime_ >= kSecondsBetweenChecks) {
        // Advances one tenth per check at most. A steady ratio of 0.35 takes three checks to reach
        // 3 and then stops, as 0.35 is not above 0.4. Failing takes eleven such steps, hence at
        // least 110 seconds.
        if (ratio > (tenthsPassed_ + 1) / 10.0)
            ++tenthsPassed_;
        if (tenthsPassed_ >= kRunawayTenths)
            return fail();
        if (outputEnabled())
            printFill(ratio, now - startTime_);
        lastReportTime_ = now;
    }
    announceProgress(toPercent(ratio), stage::kFillVolume);
    return Status::Ok;
}

void MBE3ToElemQueue::printFill(double ratio, std::int64_t seconds) const {
    // The estimated total, not the time left: 60 seconds at a ratio of 0.25 give 240.
    const double estimate = static_cast<double>(seconds) / ratio;
    if (TSConsole* console = mesherConsole()) {
        console->print(" Volume is %9.3g per cent complete with %6.0i elements \n ", 100.0 * ratio, target().size());
        console->print(" Time for mesh %6.0i seconds \n ", static_cast<int>(seconds));
        console->print(" Linear approximation of mesh time: %12.6g \n", estimate);
    }
    mesherOutStream() << " Volume is " << std::setw(9) << std::setprecision(6) << 100.0 * ratio
                      << " per cent complete with " << std::setw(6) << target().size() << '\n'
                      << " Time for mesh " << std::setw(6) << seconds << '\n'
                      << " Linear approximation of mesh time: " << std::setw(12) << std::setprecision(9) << estimate
                      << std::endl;
}

} // namespace tessara::mesher
