/*
 * Runs event handlers and passes each std::exception they throw to one shared failure handler.
 */
#include "events.h"

#include <utility>

namespace {

FailureHandler& failureHandler()
{
    // Built on first use, so it exists however early a caller asks.
    static FailureHandler handler;
    return handler;
}

} // namespace

void SetFailureHandler(FailureHandler handler) { failureHandler() = std::move(handler); }

void DispatchEvent(const TNotifyEvent& handler, TObject* sender)
{
    if (!handler)
        return;
    try {
        handler(sender);
    } catch (const std::exception& failure) {
        if (const FailureHandler& report = failureHandler())
            report(failure);
    }
}
