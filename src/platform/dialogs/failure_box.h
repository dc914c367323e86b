#pragma once

#include <QDialog>
#include <QString>

class QAbstractButton;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QScrollArea;
class QTextLayout;

// The failure box's message as the screen shows it: the part between the first and the last
// apostrophe (the text the player gave) inside a first-strong isolate, so that its direction
// marks and right-to-left letters stay between the apostrophes, and its line breaks as line
// separators, so that the message stays one paragraph whose breaks are still breaks. Inline, so
// that the conversion's fuzz target can check it with no widget linked in.
inline QString FailureDisplayText(const QString& message)
{
    constexpr QChar kFirstStrongIsolate(0x2068);
    constexpr QChar kPopDirectionalIsolate(0x2069);
    QString shown = message;
    const qsizetype open = shown.indexOf(u'\'');
    const qsizetype close = shown.lastIndexOf(u'\'');
    if (open >= 0 && close > open) {
        shown.insert(close, kPopDirectionalIsolate);
        shown.insert(open + 1, kFirstStrongIsolate);
    }
    // An isolate does not end at a line separator, as it would at a paragraph's end.
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    shown.replace(u'\n', QChar::LineSeparator);
    shown.replace(u'\r', QChar::LineSeparator);
    return shown;
}

// The failure box, drawn like a message box: the style's stop icon at the top left, the message
// beside it and one OK button centred below (a modal dialog; Enter, Esc, Alt+F4 and the close box
// close it). The message is plain text, as it may quote what the player typed and markup in it
// must show literally, and it shows whole: laid out left to right with FailureDisplayText(),
// wrapped at word boundaries or inside a word wider than the line, at most 500 pixels wide and no
// wider than the screen leaves room for; where the box would be taller than the screen, the
// message scrolls inside it. The icon stays left of the text on a right-to-left desktop too. The
// box is as wide as its caption needs beside the title bar's buttons, keeps an empty caption
// empty, wears the game's own frame where the game draws frames, and moves back onto the screen
// once shown. A screen reader reads it as an alert named by its caption (by the message when the
// caption is empty), and its text as the message as it was built. On Windows Ctrl+C copies the
// caption, the message and the button, as Windows' own message boxes do.
class FailureBox : public QDialog {
    Q_OBJECT

public:
    // The box belongs to `parent` (its transient parent, so that compositors which place dialogs
    // on their parent put it over that window) and fits the screen `parent` is on.
    FailureBox(const QString& caption, const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // The widget that shows the style's stop icon.
    const QLabel& icon() const { return *icon_; }
    // The label the message is drawn on, exactly as large as the lines drawn; its text is the
    // message as it was built.
    const QLabel& message() const;
    // The message's lines as the screen shows them.
    const QTextLayout& lines() const;
    // Where the message scrolls when the box could not hold it whole; otherwise none.
    const QScrollArea* scrollArea() const { return area_; }
    const QDialogButtonBox& buttons() const { return *buttons_; }
    QAbstractButton& okButton() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitToContents();

    QString text_;
    QLabel* icon_;
    QLabel* message_;
    QScrollArea* area_ = nullptr;
    QDialogButtonBox* buttons_;
    QGridLayout* grid_ = nullptr;
    int captionWidth_ = 0; // the least width that shows the whole caption
};

// Shows a FailureBox and waits until it is closed. Its parent is `owner`; without one, the window
// active when it opens, which gets the activation back once the box is closed.
void ShowFailureBox(const QString& caption, const QString& text, QWidget* owner = nullptr);
