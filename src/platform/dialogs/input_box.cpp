/*
 * Asks through the stored answer function when one is set, otherwise through a modal TInputDialog,
 * whose text counts only if exec returns Accepted.
 */
#include "input_box.h"

#include "input_dialog.h"

namespace {

InputBoxAnswer& scriptedAnswer()
{
    // Starts empty, so the dialog is the default.
    static InputBoxAnswer answer;
    return answer;
}

} // namespace

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    if (scriptedAnswer())
        return scriptedAnswer()(caption, prompt, defaultText);
    TInputDialog dialog(caption, prompt, defaultText);
    return dialog.exec() == QDialog::Accepted ? dialog.Text() : defaultText;
}

void SetInputBoxAnswer(InputBoxAnswer answer) { scriptedAnswer() = std::move(answer); }
