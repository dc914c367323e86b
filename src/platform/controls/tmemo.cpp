#include "tmemo.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

TMemo::TMemo(QWidget* parent) : PasteGuarded(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WordWrap);
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    document()->setDocumentMargin(0);
    fitLineHeight();
}

QStringList TMemo::Lines() const { return toPlainText().split(u'\n'); }

void TMemo::SetLines(const QStringList& lines)
{
    setPlainText(lines.join(u'\n'));
    fitLineHeight();
}

void TMemo::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitLineHeight();
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    // QTextEdit inserts pasted or dropped text as a fragment whose lines come in with the default
    // block format, and would advance by the font's line spacing. Text inserted at the cursor
    // takes the format of the line it goes into.
    if (source == nullptr || !source->hasText()) {
        PasteGuarded::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.insertText(source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TMemo::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    boundPages();
}

void TMemo::boundPages()
{
    // QTextEdit lays its document out as one page with no bottom (page height -1). Qt 6.4's layout
    // of such a page slows to a crawl once the text is taller than about 8.4 million pixels: a
    // paste of a megabyte of pay rows froze the window for minutes, in a plain QTextEdit too.
    // Pages of 100,000 lines (2.5 million pixels at the window's size) keep the layout fast. A
    // line that would reach past a page's end starts the next page, so from the 100,000th line on
    // the lines stand one line lower for each page: far below anything the memo shows. QTextEdit
    // sets the page again whenever the width changes, so the page height follows each resize.
    // Past the height that Qt's fixed-point coordinates hold (about 33.5 million pixels, 1.3
    // million lines) the layout stalls all the same, pages or not.
    constexpr int kLinesPerPage = 100'000;
    const QSizeF page = document()->pageSize();
    const qreal height = static_cast<qreal>(QFontMetrics(font()).height()) * kLinesPerPage;
    if (page.height() != height)
        document()->setPageSize(QSizeF(page.width(), height));
}

void TMemo::fitLineHeight()
{
    // Qt would add the font's leading under every line. A new line typed or pasted takes the
    // format of the line it was split from, so setting every line now covers later ones too.
    QTextBlockFormat format;
    const QFontMetricsF metrics(font());
    format.setLineHeight(QFontMetrics(font()).height() - std::ceil(metrics.lineSpacing()),
                         QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    document()->clearUndoRedoStacks();
    boundPages();
}
