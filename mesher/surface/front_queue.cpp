/*
 * Empties the front, or sorts it by copying its edges, emptying it and letting each edge queue
 * itself again, so that the edges' handles follow their new places.
 */
#include "mesher/surface/front_queue.h"

#include "mesher/foundation/metric_sort.h"

namespace tessara::mesher {

Status clearFrontQueue(PointerQueue<MBE1>& front) {
    while (MBE1* edge = front.popFront())
        TS_TRY(edge->notify(MBEEvent::ForgetHandle));
    return Status::Ok;
}

Status sortFrontQueue(PointerQueue<MBE1>& front) {
    PointerList<MBE1> edges = front.toList();
    TS_TRY(clearFrontQueue(front));
    sortPointerListOnMetric(edges);
    for (MBE1* edge : edges)
        TS_TRY(edge->notify(MBEEvent::Requeue));
    return Status::Ok;
}

} // namespace tessara::mesher
