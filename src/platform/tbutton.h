#pragma once

#include "events.h"

#include <QPushButton>

// A push button in the system's look. A click is a mouse click, or Space or Enter while it has
// the focus with no Shift, Ctrl or Alt held. Neither the default nor the cancel button. Disabled
// while it has the focus, it hands the focus to no other control: the window then has none.
class TButton : public QPushButton {
public:
    explicit TButton(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};
