#include "tmemo.h"

TMemo::TMemo(QWidget* parent) : PasteGuarded(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WordWrap);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    document()->setDocumentMargin(0);
}

QStringList TMemo::Lines() const { return toPlainText().split(u'\n'); }

void TMemo::SetLines(const QStringList& lines) { setPlainText(lines.join(u'\n')); }
