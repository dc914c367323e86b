/*
 * Runs a handler if there is one and passes an escaping std::exception to Application, if set.
 */
#include "events.h"

#include "tapplication.h"

void DispatchEvent(const TNotifyEvent& handler, TObject* sender)
{
    if (!handler)
        return;
    try {
        handler(sender);
    } catch (const std::exception& failure) {
        if (Application != nullptr)
            Application->ShowException(failure);
    }
}
