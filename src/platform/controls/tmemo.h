#pragma once

#include "paste_guard.h"

#include <QPlainTextEdit>
#include <QStringList>

// A multi-line text field with no border and no scroll bars that wraps long lines at word
// breaks. Tab moves the focus on; Enter inserts a line break. Editable, and keeps its size; an
// empty or missing clipboard pastes nothing. Its lines are plain text and advance by the font's
// height, with no leading between them; it scrolls by whole lines. Its layout places only the
// lines it shows, so a key typed anywhere in a full memo costs what it costs in an empty one. It
// holds at most MaxLength() UTF-16 units, as an edit control with a maximum length does: typing,
// pasting or dropping text past it inserts what fits, cut at a whole character, and beeps; a drop
// that is cut reports a copy, so that a source that would move the text keeps it whole. The
// program's own text (SetLines) is not limited. What a sibling stacked above it covers (the pay
// table's second memo lies over the first one's right edge) it does not paint, so that a key
// typed into it repaints nothing of that sibling.
class TMemo : public PasteGuarded<QPlainTextEdit> {
    // Its own meta object: findChild<TMemo*> and qobject_cast then find only these.
    Q_OBJECT

public:
    // 2^18 units: a line holds at least one unit, so the player's text is at most 262,144 lines,
    // 6.6 million pixels of the pay table's 25-pixel lines. A line break alone takes a line, a wide
    // character at most a line of its own, a pair of two units or a word and its space two units
    // or more a line; one long word without a break stays one line.
    static constexpr qsizetype kMostUnits = qsizetype{1} << 18;
    // The height those units may take, for a font of taller lines (a screen of a higher
    // resolution without Qt's own scaling): the limit is lower in proportion.
    static constexpr qsizetype kMostHeight = kMostUnits * 25;

    explicit TMemo(QWidget* parent);

    // kMostUnits, or fewer where the font's lines are taller than 25 pixels.
    qsizetype MaxLength() const;

    QStringList Lines() const;
    void SetLines(const QStringList& lines);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString fitting(const QString& text, qsizetype replaced = 0) const;
    void leaveOutCoveredPart();

    // Whether the last text brought in was cut at the limit.
    bool cut_ = false;
};
