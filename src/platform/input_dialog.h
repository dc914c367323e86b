#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The dialog behind InputBox: the prompt wrapped to the field's width, the field holding the
// default text all selected and focused (at most 255 characters), "OK" then "Cancel". Enter
// presses "OK" (or the focused "Cancel"), Esc presses "Cancel", both only without Shift, Ctrl
// or Alt.
class TInputDialog : public QDialog {
public:
    TInputDialog(const QString& caption, const QString& prompt, const QString& defaultText);

    QString Text() const;

    static constexpr int kMaxLength = 255;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreOnScreen();

    QLabel* prompt_;
    QLineEdit* field_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool centredWithFrame_ = false;
};
