#include "control_factory.h"

#include "font_substitutes.h"
#include "platform/controls/tbutton.h"
#include "platform/controls/tedit.h"
#include "platform/controls/tlabel.h"
#include "platform/controls/tmemo.h"
#include "platform/controls/tpanel.h"
#include "sysutils.h"

#include <cmath>

namespace {

// The ground colour and the ink of a control go to the palette roles that its kind paints with.
void paint(QWidget& widget, ControlKind kind, const TColor& ground, const TColor& ink)
{
    QPalette colours = widget.palette();
    const auto set = [&](QPalette::ColorRole role, const TColor& colour) {
        colours.setColor(role, colour.resolve(colours));
    };
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::Panel:
        set(QPalette::Window, ground);
        set(QPalette::WindowText, ink);
        break;
    case ControlKind::Edit:
    case ControlKind::Memo:
        set(QPalette::Base, ground);
        set(QPalette::Text, ink);
        // A field shows its selection only while it has the focus. Qt keeps drawing it, in the
        // inactive colours, in a field of an inactive window or in a memo that lost the focus.
        colours.setColor(QPalette::Inactive, QPalette::Highlight, ground.resolve(colours));
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText, ink.resolve(colours));
        break;
    case ControlKind::Button:
        set(QPalette::Button, ground);
        // A disabled button keeps the system's grey caption.
        colours.setColor(QPalette::Active, QPalette::ButtonText, ink.resolve(colours));
        colours.setColor(QPalette::Inactive, QPalette::ButtonText, ink.resolve(colours));
        break;
    }
    widget.setPalette(colours);
}

} // namespace

int ScaledLength(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

QWidget* CreateControl(const ControlDescription& description, QWidget& form, const FontDescription& formFont,
                       double scale)
{
    const ControlOptions& options = description.options;
    QWidget* widget = nullptr;
    switch (description.kind) {
    case ControlKind::Label: {
        auto* label = new TLabel(&form);
        label->SetCaption(Utf8Text(description.text));
        widget = label;
        break;
    }
    case ControlKind::Edit: {
        auto* edit = new TEdit(&form);
        edit->SetText(Utf8Text(description.text));
        edit->setReadOnly(options.readOnly);
        // Qt shows an arrow over a read-only field; the text cursor is the kind's own all the same.
        edit->setCursor(Qt::IBeamCursor);
        widget = edit;
        break;
    }
    case ControlKind::Memo: {
        auto* memo = new TMemo(&form);
        memo->SetLines(Utf8Text(description.text).split(u'\n'));
        memo->setReadOnly(options.readOnly);
        widget = memo;
        break;
    }
    case ControlKind::Panel: {
        auto* panel = new TPanel(&form);
        panel->SetCaption(Utf8Text(description.text));
        widget = panel;
        break;
    }
    case ControlKind::Button: {
        auto* button = new TButton(&form);
        button->SetCaption(Utf8Text(description.text));
        widget = button;
        break;
    }
    }

    widget->setObjectName(Utf8Text(description.name));
    const int left = ScaledLength(description.left, scale);
    const int top = ScaledLength(description.top, scale);
    widget->setGeometry(left, top, ScaledLength(description.left + description.width, scale) - left,
                        ScaledLength(description.top + description.height, scale) - top);

    // The sizing settings come before the font (ApplyControlFont): a fitted label or a bordered
    // edit then takes its size from its own font, and the others keep their stored size.
    if (auto* label = dynamic_cast<TLabel*>(widget))
        label->SetAutoSize(options.autoSize);
    if (auto* edit = dynamic_cast<TEdit*>(widget)) {
        edit->SetBorderStyle(options.border);
        edit->SetAutoSize(options.autoSize);
    }
    const FontDescription& fontDescription = description.font ? *description.font : formFont;
    paint(*widget, description.kind, description.color, fontDescription.color);
    if (description.tabOrder == kNoTabStop && description.kind != ControlKind::Label)
        widget->setFocusPolicy(Qt::NoFocus);
    if (options.cursor)
        widget->setCursor(*options.cursor);
    if (!options.visible)
        widget->setVisible(false);
    return widget;
}

void ApplyControlFont(QWidget& widget, const ControlDescription& description, double scale)
{
    if (description.font)
        widget.setFont(FontFor(*description.font, scale));
}
