#pragma once

#include "paste_guard.h"

#include <QStringList>
#include <QTextEdit>

// A multi-line text field with no border and no scroll bars that wraps long lines at word
// breaks. Tab moves the focus on; Enter inserts a line break. Editable, and keeps its size; an
// empty or missing clipboard pastes nothing. Its lines are plain text and advance by the font's
// height, with no leading between them. A paste of megabytes takes what it takes in a plain
// QTextEdit whose document has a page height. It holds at most MaxLength() UTF-16 units, as an
// edit control with a maximum length does: typing, pasting or dropping text past it inserts what
// fits, cut at a whole character, and beeps. The program's own text (SetLines) is not limited.
class TMemo : public PasteGuarded<QTextEdit> {
    // Its own meta object: findChild<TMemo*> and qobject_cast then find only these.
    Q_OBJECT

public:
    // Qt places a document's lines at 26.6 fixed-point coordinates, and the layout of a document
    // taller than their range (2^25 pixels, about 33.5 million) stalls for good or places its far
    // lines at negative heights, in a plain QTextEdit too. Qt 6.8 lays nothing out past 2^23
    // pixels (8.4 million): lines there have no place and the cursor among them is drawn at the
    // top. A line holds at least one unit, so text of n units is at most n lines tall (measured:
    // line breaks alone take a line a unit, a wide character at most a line of its own, a pair of
    // two units or a word and its space two units or more a line; one long word without a break
    // stays one line). 2^18 units of the pay table's 25-pixel lines then stay below 6.6 million
    // pixels, with room for the page ends (one line for each 100,000) and for taller lines.
    // Measured with 2^20 line breaks: Qt 6.4 lays them out, slowly, but on Qt 6.8 the lines from the 335,542nd
    // on had no place; 1.35 million of them never end on Qt 6.4.
    static constexpr qsizetype kMostUnits = qsizetype{1} << 18;
    // The height those units may take, for a font of taller lines (a screen of a higher
    // resolution without Qt's own scaling): 2^20 line breaks of 39-pixel lines ended at minus
    // 26.2 million pixels.
    static constexpr qsizetype kMostHeight = kMostUnits * 25;

    explicit TMemo(QWidget* parent);

    // kMostUnits, or fewer where the font's lines are taller than 25 pixels.
    qsizetype MaxLength() const;

    QStringList Lines() const;
    void SetLines(const QStringList& lines);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QString fitting(const QString& text, qsizetype replaced = 0) const;
    void fitLineHeight();
    void boundPages();
};
