#include "tlabel.h"

#include "accessible_controls.h"

#include <QAccessible>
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
    // Qt tells a screen reader of a new caption only when it differs; the same message after
    // another throw is news all the same.
    const bool repeated = caption == text();
    if (!repeated) {
        setText(caption);
        fitToCaption();
    } else if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    ScreenReaderNews::Written(*this);
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    fitToCaption();
}

bool TLabel::event(QEvent* event)
{
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::Polish)
        fitToCaption();
    return handled;
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToCaption();
}

void TLabel::fitToCaption()
{
    // Measuring a caption shapes its text in the font, which loads the font's engine. Until the
    // label is polished, before it is first shown or measured, nothing sees its size.
    if (!autoSize_ || !testAttribute(Qt::WA_WState_Polished))
        return;
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text()), metrics.height());
}
