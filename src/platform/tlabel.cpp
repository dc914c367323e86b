/*
 * Shows one line of plain text and, while AutoSize is on, fits the widget to it again when
 * SetCaption, SetAutoSize or a font change may have altered its extent.
 */
#include "tlabel.h"

#include <QEvent>
#include <QFontMetrics>

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setMargin(0);
    setIndent(0);
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    fitToCaption();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    fitToCaption();
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToCaption();
}

void TLabel::fitToCaption()
{
    if (!autoSize_)
        return;
    const QFontMetrics metrics(font());
    // The top left corner stays put; an empty caption gives width 0 and the height of one line.
    resize(metrics.horizontalAdvance(text()), metrics.height());
}
