#include "tedit.h"

#include "accessible_controls.h"
#include "first_line_only.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>

namespace {
// Qt keeps a fixed inner margin of 2 pixels; the field's text begins at the frame instead.
constexpr int kQtInnerMargin = 2;
constexpr int kBorderAndGap = 8;
} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setTextMargins(-kQtInnerMargin, 0, 0, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setValidator(new FirstLineOnly(this));
}

void TEdit::SetText(const QString& text)
{
    // As with labels: a value written again (the same coins after a 111 win) is announced too.
    if (text == this->text() && QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, text, text);
        QAccessible::updateAccessibility(&event);
    }
    // The program's own text goes in as it is: only what the player brings in is cut at a line
    // break.
    const QValidator* rule = validator();
    setValidator(nullptr);
    setText(text);
    setValidator(rule);
    // A field never widens to its text: show it from its first character.
    setCursorPosition(0);
    ScreenReaderNews::Written(*this);
}

void TEdit::SetBorderStyle(BorderStyle border)
{
    border_ = border;
    setFrame(border == BorderStyle::Single);
    fitHeight();
}

void TEdit::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    fitHeight();
}

void TEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
}

void TEdit::fitHeight()
{
    if (autoSize_ && border_ == BorderStyle::Single)
        resize(width(), QFontMetrics(font()).height() + kBorderAndGap);
}
