/*
 * Holds one set of host callbacks and forwards requests to them; without `dispatchOne` the queue
 * counts as empty.
 */
#include "platform/message_queue.h"

#include <utility>

namespace tessara {
namespace {

MessageQueueHooks hostHooks;

} // namespace

void setMessageQueueHooks(MessageQueueHooks hooks) {
    hostHooks = std::move(hooks);
}

bool dispatchHostMessage() {
    return hostHooks.dispatchOne && hostHooks.dispatchOne();
}

void requestHostPaint() {
    if (hostHooks.requestPaint)
        hostHooks.requestPaint();
}

} // namespace tessara
