#pragma once

#include "platform/dialogs/input_dialog.h"

#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

// The stake prompt's field and its buttons ("InputBoxOk", "InputBoxCancel").
QLineEdit& fieldOf(TInputDialog& dialog);
QPushButton& buttonOf(TInputDialog& dialog, const char* name);

// Schedules `player` on the stake prompt that comes up next: it acts once the prompt is up and
// active. What went wrong is written to `problem` (kept empty while nothing does; the player may
// write its own): no prompt came up, it never became active, or the player left it open. A prompt
// left open is cancelled, so that no test hangs. `problem` must outlive the prompt.
void answerNextPrompt(std::function<void(TInputDialog&)> player, QString& problem);
