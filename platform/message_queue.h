#pragma once

// The host's message queue. During a long step the engine lets the host handle its messages and repaint.

#include "platform/export.h"

#include <functional>

namespace tessara {

struct MessageQueueHooks {
    /// Handles one waiting message; false when there was none.
    std::function<bool()> dispatchOne;
    /// Asks the host to repaint its window.
    std::function<void()> requestPaint;
};

/// A host without windows sets none.
TS_EXPORT void setMessageQueueHooks(MessageQueueHooks hooks);

/// Handles one waiting message of the host; false when the queue is empty.
TS_EXPORT bool dispatchHostMessage();
TS_EXPORT void requestHostPaint();

} // namespace tessara
