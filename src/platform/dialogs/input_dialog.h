#pragma once

#include "core/prompt_limit.h"

#include <QDialog>
#include <QMargins>
#include <QPoint>

class QLabel;
class QLineEdit;
class QPushButton;

// The dialog behind InputBox: the prompt wrapped to the field's width, the field holding the
// default text all selected and focused (at most 255 characters, never half of one, and of a
// paste its first line), "OK" then "Cancel", left to right whatever the desktop's direction.
// Enter presses "OK" (or the focused "Cancel"), Esc presses "Cancel", both only without Shift,
// Ctrl or Alt. It stands in the middle of the screen, frame included, until the player moves it,
// and it does not stay minimised while no other window of the program is shown.
class TInputDialog : public QDialog {
public:
    TInputDialog(const QString& caption, const QString& prompt, const QString& defaultText);

    QString Text() const;

    static constexpr int kMaxLength = static_cast<int>(tolmi::kPromptMostUnits);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPoint centredClientFor(const QMargins& frame) const;

    QLabel* prompt_;
    QLineEdit* field_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
