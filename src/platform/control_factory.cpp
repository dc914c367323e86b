#include "control_factory.h"

#include "font_substitutes.h"
#include "sysutils.h"
#include "tbutton.h"
#include "tedit.h"
#include "tlabel.h"
#include "tmemo.h"
#include "tpanel.h"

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

QWidget* CreateControl(const ControlSpec& spec, QWidget& form, const FontSpec& formFont, double scale)
{
    const ControlOptions& options = spec.options;
    QWidget* widget = nullptr;
    switch (spec.kind) {
    case ControlKind::Label: {
        auto* label = new TLabel(&form);
        label->setText(Utf8Text(spec.text));
        widget = label;
        break;
    }
    case ControlKind::Edit: {
        auto* edit = new TEdit(&form);
        edit->SetText(Utf8Text(spec.text));
        edit->setReadOnly(options.readOnly);
        // Qt shows an arrow over a read-only field; the text cursor is the kind's own all the same.
        edit->setCursor(Qt::IBeamCursor);
        widget = edit;
        break;
    }
    case ControlKind::Memo: {
        auto* memo = new TMemo(&form);
        memo->SetLines(Utf8Text(spec.text).split(u'\n'));
        memo->setReadOnly(options.readOnly);
        widget = memo;
        break;
    }
    case ControlKind::Panel: {
        auto* panel = new TPanel(&form);
        panel->SetCaption(Utf8Text(spec.text));
        widget = panel;
        break;
    }
    case ControlKind::Button: {
        auto* button = new TButton(&form);
        button->SetCaption(Utf8Text(spec.text));
        widget = button;
        break;
    }
    }

    widget->setObjectName(Utf8Text(spec.name));
    const int left = ScaledLength(spec.left, scale);
    const int top = ScaledLength(spec.top, scale);
    widget->setGeometry(left, top, ScaledLength(spec.left + spec.width, scale) - left,
                        ScaledLength(spec.top + spec.height, scale) - top);

    // The sizing settings come before the font: a fitted label or a bordered edit then takes
    // its size from its own font, and the others keep their stored size.
    if (auto* label = dynamic_cast<TLabel*>(widget))
        label->SetAutoSize(options.autoSize);
    if (auto* edit = dynamic_cast<TEdit*>(widget)) {
        edit->SetBorderStyle(options.border);
        edit->SetAutoSize(options.autoSize);
    }
    const FontSpec& fontSpec = spec.font ? *spec.font : formFont;
    if (spec.font)
        widget->setFont(fontFor(fontSpec, scale));
    paint(*widget, spec.kind, spec.color, fontSpec.color);
    if (spec.tabOrder == kNoTabStop && spec.kind != ControlKind::Label)
        widget->setFocusPolicy(Qt::NoFocus);
    if (options.cursor)
        widget->setCursor(*options.cursor);
    if (!options.visible)
        widget->setVisible(false);
    return widget;
}
