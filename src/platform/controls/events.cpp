#include "events.h"

#include "accessible_controls.h"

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
    ScreenReaderNews news;
    try {
        handler(sender);
    } catch (const std::exception& failure) {
        // What the handler wrote before it failed is told before the failure box comes up.
        news.Tell();
        if (const FailureHandler& report = failureHandler())
            report(failure);
    }
}
