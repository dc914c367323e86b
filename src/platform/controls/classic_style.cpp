/*
 * Draws the field frame, the default button's ring and the push button's panel with the edge
 * functions, and leaves other elements to the base style. Colours come from the option's palette.
 */
#include "classic_style.h"

#include "edges.h"

#include <QPainter>
#include <QStyleOption>

void ClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    switch (element) {
    case PE_FrameLineEdit:
        DrawSunkenEdge(*painter, option->rect, option->palette, option->palette.color(QPalette::Button));
        return;
    case PE_FrameDefaultButton:
        // One colour on both sides makes the ring a plain frame.
        DrawEdgeRing(*painter, option->rect, option->palette.color(QPalette::Shadow),
                     option->palette.color(QPalette::Shadow));
        return;
    case PE_PanelButtonCommand: {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const State state = option->state;
        const bool pressed = (state & (State_Sunken | State_On)) != 0;
        // On without being sunken goes to the base style, so State_On alone never reaches the
        // pressed edge below.
        const bool checkedLook = !(state & State_Sunken) && (state & State_On);
        // A pressed default button and a plain flat face are drawn as Qt draws them.
        if (button == nullptr || checkedLook || !(state & (State_Raised | State_Sunken)) ||
            ((button->features & QStyleOptionButton::DefaultButton) && (state & State_Sunken)))
            break;
        // The fill covers the whole rectangle, so it has to come before the edge, which would
        // otherwise be painted over.
        painter->fillRect(option->rect, option->palette.brush(QPalette::Button));
        DrawButtonEdge(*painter, option->rect, option->palette, pressed);
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
