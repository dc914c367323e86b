#pragma once

#include <QString>

#include <functional>

// A modal prompt for one line of text, centred on the screen, with "OK" and "Cancel". Returns
// the text as typed after "OK" (not trimmed; it may be empty) and `defaultText` after "Cancel",
// Esc, the close box or any other way out.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText);

// Tests answer the prompt in place of a player. An empty function brings the dialog back.
using InputBoxAnswer =
    std::function<QString(const QString& caption, const QString& prompt, const QString& defaultText)>;
void SetInputBoxAnswer(InputBoxAnswer answer);
