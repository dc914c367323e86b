#include "tmemo.h"

#include <QEvent>
#include <QFontMetrics>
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
}
