#pragma once

#include <QObject>

#include <functional>

// The object that raised an event: the window or the control.
using TObject = QObject;

// A handler bound to an event of the window or of a control.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Runs a handler where the platform dispatches an event: a failure that escapes the handler
// ends the handler there and goes to the failure display; nothing crosses Qt's event loop.
void DispatchEvent(const TNotifyEvent& handler, TObject* sender);
