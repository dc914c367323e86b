#pragma once

#include <QString>

class QAccessibleInterface;
class QWidget;

// What a screen reader reads the controls through, in place of Qt's own interfaces where those
// fall short: a text field reports one run of attributes over its whole text (Qt's report of
// empty runs makes a reader drop the last character), answers every offset and boundary (Qt 6.4
// never returns at the end of a text for words or sentences) and refuses writes that the player
// could not type (read-only or hidden fields); a button and a field in a window that a modal box
// blocks are disabled and take no action; a window lists no hidden control. Installed once, by
// the application object.
void InstallControlAccessibility();

// The interface of a top-level window of the program, with `role` as Qt's QAccessible::Role.
QAccessibleInterface* WindowAccessible(QWidget* window, int role);

// Whether a modal box now blocks the window of `widget`: no input road reaches it then.
bool BlockedByModalBox(const QWidget& widget);

// Tells a screen reader that every control of `window` has become available or unavailable (a
// modal box came up over it or went away).
void TellAvailabilityChanged(QWidget& window);

// Collects what the controls are written while a handler runs, and when it ends tells a screen
// reader all of it at once, in one announcement, in reading order (top to bottom, left to right):
// each field as its accessible name and its text, each label as its caption. A reader speaks the
// changes of the control that has the focus only; a sighted player sees every field change at
// once, a player by ear hears it so. Only a window on the screen is announced; rounds nest, and
// the outermost tells.
class ScreenReaderNews {
public:
    ScreenReaderNews();
    ~ScreenReaderNews();
    ScreenReaderNews(const ScreenReaderNews&) = delete;
    ScreenReaderNews& operator=(const ScreenReaderNews&) = delete;

    // Tells what was written so far, now (before a failure box comes up); later writes are told
    // at the end.
    void Tell();

    // A control's text or caption was written.
    static void Written(QWidget& control);

private:
    bool outermost_;
};

// The announcement of `text` for `window`, as a screen reader gets it: on Qt 6.8 and later
// Qt's announcement event; before it, a notification in a status bar that only assistive
// technology sees, shown anew with the text as its name (what Orca speaks without a role name).
void AnnounceToScreenReader(QWidget& window, const QString& text);
