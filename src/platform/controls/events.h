#pragma once

#include <QObject>

#include <exception>
#include <functional>

// The object that raised an event: the window or the control.
using TObject = QObject;

// A handler bound to an event of the window or of a control.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Where a failure that escapes a handler goes: the application object installs its failure
// display here for as long as it exists. With none installed the failure is dropped.
using FailureHandler = std::function<void(const std::exception& failure)>;
void SetFailureHandler(FailureHandler handler);

// Runs a handler where the platform dispatches an event: a failure that escapes the handler
// ends the handler there and goes to the failure handler; nothing crosses Qt's event loop. What
// the handler writes into the controls is told to a screen reader when it ends
// (accessible_controls.h).
void DispatchEvent(const TNotifyEvent& handler, TObject* sender);
