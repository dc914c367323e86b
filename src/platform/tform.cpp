#include "tform.h"

#include "font_substitutes.h"
#include "sysutils.h"
#include "tapplication.h"
#include "tbutton.h"
#include "tedit.h"
#include "tlabel.h"
#include "tmemo.h"
#include "tpanel.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

int scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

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

TForm::TForm(const FormSpec& description) : description_(description)
{
    setObjectName(Utf8Text(description.name));
    setWindowTitle(Utf8Text(description.caption));
    if (!description.icon.empty())
        setWindowIcon(QIcon(Utf8Text(description.icon)));

    // The window font at this screen's resolution; its measured text height sets the scale.
    const double dpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchY() : 96.0;
    setFont(fontFor(*description.font, dpi / description.pixelsPerInch));
    scale_ = measureScale();

    QPalette colours = palette();
    colours.setColor(QPalette::Window, description.color.resolve(colours));
    colours.setColor(QPalette::WindowText, description.font->color.resolve(colours));
    setPalette(colours);

    designClient_ = QSize(scaled(description.designWidth, scale_), scaled(description.designHeight, scale_));
    resize(scaled(description.width, scale_), scaled(description.height, scale_));

    for (const ControlSpec& spec : description.controls) {
        QWidget* widget = buildControl(spec);
        controls_.push_back({widget, &spec, widget->geometry()});
        widget->installEventFilter(this);
    }
    applyTabOrder();
    for (const AccessibleSpec& accessible : description.accessibility) {
        QWidget* widget = FindControl<QWidget>(accessible.control);
        if (!accessible.name.empty())
            widget->setAccessibleName(Utf8Text(accessible.name));
        widget->setAccessibleDescription(Utf8Text(accessible.description));
    }

    move(description.left, description.top);
    fitClientArea();
}

void TForm::DoCreate() { DispatchEvent(OnCreate, this); }

double TForm::measureScale() const
{
    const int measured = QFontMetrics(font()).height();
    return measured == description_.textHeight ? 1.0 : static_cast<double>(measured) / description_.textHeight;
}

QWidget* TForm::buildControl(const ControlSpec& spec)
{
    const ControlOptions& options = spec.options;
    QWidget* widget = nullptr;
    switch (spec.kind) {
    case ControlKind::Label: {
        auto* label = new TLabel(this);
        label->setText(Utf8Text(spec.text));
        widget = label;
        break;
    }
    case ControlKind::Edit: {
        auto* edit = new TEdit(this);
        edit->SetText(Utf8Text(spec.text));
        edit->setReadOnly(options.readOnly);
        widget = edit;
        break;
    }
    case ControlKind::Memo: {
        auto* memo = new TMemo(this);
        memo->SetLines(Utf8Text(spec.text).split(u'\n'));
        memo->setReadOnly(options.readOnly);
        widget = memo;
        break;
    }
    case ControlKind::Panel: {
        auto* panel = new TPanel(this);
        panel->SetCaption(Utf8Text(spec.text));
        widget = panel;
        break;
    }
    case ControlKind::Button: {
        auto* button = new TButton(this);
        button->SetCaption(Utf8Text(spec.text));
        widget = button;
        break;
    }
    }

    widget->setObjectName(Utf8Text(spec.name));
    const int left = scaled(spec.left, scale_);
    const int top = scaled(spec.top, scale_);
    widget->setGeometry(left, top, scaled(spec.left + spec.width, scale_) - left,
                        scaled(spec.top + spec.height, scale_) - top);

    // The sizing settings come before the font: a fitted label or a bordered edit then takes
    // its size from its own font, and the others keep their stored size.
    if (auto* label = dynamic_cast<TLabel*>(widget))
        label->SetAutoSize(options.autoSize);
    if (auto* edit = dynamic_cast<TEdit*>(widget)) {
        edit->SetBorderStyle(options.border);
        edit->SetAutoSize(options.autoSize);
    }
    const FontSpec& fontSpec = spec.font ? *spec.font : *description_.font;
    if (spec.font)
        widget->setFont(fontFor(fontSpec, scale_));
    paint(*widget, spec.kind, spec.color, fontSpec.color);
    if (spec.tabOrder == kNoTabStop && spec.kind != ControlKind::Label)
        widget->setFocusPolicy(Qt::NoFocus);
    widget->setCursor(options.cursor);
    if (!options.visible)
        widget->setVisible(false);
    return widget;
}

void TForm::applyTabOrder()
{
    std::vector<const Placed*> order;
    for (const Placed& placed : controls_) {
        if (placed.spec->tabOrder != kNoTabStop)
            order.push_back(&placed);
    }
    std::sort(order.begin(), order.end(),
              [](const Placed* a, const Placed* b) { return a->spec->tabOrder < b->spec->tabOrder; });
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1]->widget, order[i]->widget);
}

void TForm::BindEvents(const std::map<std::string_view, TNotifyEvent>& handlers)
{
    const auto handlerFor = [&](std::string_view name) -> TNotifyEvent {
        if (name.empty())
            return {};
        const auto found = handlers.find(name);
        if (found == handlers.end()) {
            std::fprintf(stderr, "tolmi: the window names a handler it does not have: %.*s\n",
                         static_cast<int>(name.size()), name.data());
            std::abort();
        }
        return found->second;
    };
    OnCreate = handlerFor(description_.onCreate);
    for (const Placed& placed : controls_) {
        if (auto* button = dynamic_cast<TButton*>(placed.widget))
            button->OnClick = handlerFor(placed.spec->onClick);
    }
}

QWidget* TForm::controlNamed(std::string_view name) const
{
    for (const Placed& placed : controls_) {
        if (placed.spec->name == name)
            return placed.widget;
    }
    return nullptr;
}

void TForm::missingControl(std::string_view name)
{
    std::fprintf(stderr, "tolmi: the window has no control %.*s of that kind\n", static_cast<int>(name.size()),
                 name.data());
    std::abort();
}

void TForm::closeEvent(QCloseEvent* event)
{
    // Nothing refuses the close; closing the main window ends the run.
    event->accept();
    if (Application != nullptr && Application->MainForm() == this)
        Application->Terminate();
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitClientArea();
    if (focusWidget() == nullptr)
        focusNextChild();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyAnchors();
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::ShowToParent || type == QEvent::HideToParent)
        fitClientArea();
    return QWidget::eventFilter(watched, event);
}

void TForm::fitClientArea()
{
    if (!description_.autoSize || fitting_)
        return;
    fitting_ = true;
    QRect box;
    for (const Placed& placed : controls_) {
        if (!placed.widget->isHidden())
            box = box.united(placed.widget->geometry());
    }
    if (box.topLeft() != QPoint(0, 0)) {
        for (Placed& placed : controls_) {
            placed.widget->move(placed.widget->pos() - box.topLeft());
            placed.designed.translate(-box.topLeft());
        }
        box.moveTopLeft(QPoint(0, 0));
    }
    designClient_ = box.size();
    setFixedSize(box.size());
    fitting_ = false;
}

void TForm::applyAnchors()
{
    const QSize delta = size() - designClient_;
    for (const Placed& placed : controls_) {
        const unsigned anchors = placed.spec->options.anchors;
        QRect area = placed.designed;
        if (anchors & akRight) {
            if (anchors & akLeft)
                area.setWidth(area.width() + delta.width());
            else
                area.translate(delta.width(), 0);
        }
        if (anchors & akBottom) {
            if (anchors & akTop)
                area.setHeight(area.height() + delta.height());
            else
                area.translate(0, delta.height());
        }
        if ((anchors & (akRight | akBottom)) != 0 && placed.widget->geometry() != area)
            placed.widget->setGeometry(area);
    }
}
