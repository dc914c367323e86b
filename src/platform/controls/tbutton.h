#pragma once

#include "events.h"

#include <QPushButton>

// A push button in the system's look. A click is a mouse click, or Space or Enter while it has
// the focus with no Shift, Ctrl or Alt held; a key acts only when it went down on the button, so
// the repeats of a key held since another window do nothing. Neither the default nor the cancel
// button. Disabled while it has the focus, it hands the focus to the next control in tab order
// without selecting anything there.
class TButton : public QPushButton {
    // Its own meta object: findChild<TButton*> and qobject_cast then find only these.
    Q_OBJECT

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
    void focusOutEvent(QFocusEvent* event) override;

private:
    int keyDown_ = 0;     // the key that last went down here and is not up yet
    int releasedKey_ = 0; // the key that last went up here, and when
    ulong releasedAt_ = 0;
};
