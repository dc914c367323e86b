/*
 * Works a modal prompt from within its own event loop: a zero timer, queued before the prompt
 * opens, fires once that loop runs, finds the dialog as the active modal widget and hands it to
 * the player.
 */
#include "prompt_player.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

QLineEdit& fieldOf(TInputDialog& dialog) { return *dialog.findChild<QLineEdit*>(QStringLiteral("InputBoxField")); }

QPushButton& buttonOf(TInputDialog& dialog, const char* name)
{
    return *dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

void answerNextPrompt(std::function<void(TInputDialog&)> player, QString& problem)
{
    QTimer::singleShot(0, [player = std::move(player), &problem] {
        auto* dialog = dynamic_cast<TInputDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            problem = QStringLiteral("the stake prompt is not the active modal window");
            return;
        }
        if (QTest::qWaitForWindowActive(dialog))
            player(*dialog);
        else
            problem = QStringLiteral("the stake prompt never became active");
        // Reached after a failed activation too; a problem already written is kept, since it names
        // the earlier cause.
        if (dialog->isVisible()) {
            if (problem.isEmpty())
                problem = QStringLiteral("the stake prompt stayed open");
            dialog->reject();
        }
    });
}
