#include "tform.h"

#include "control_factory.h"
#include "font_substitutes.h"
#include "platform/controls/accessible_controls.h"
#include "platform/controls/tbutton.h"
#include "platform/desktop/frame_follower.h"
#include "platform/desktop/stay_on_screen.h"
#include "platform/desktop/title_bar.h"
#ifdef Q_OS_WIN
#include "platform/desktop/windows_frame.h"
#endif
#include "sysutils.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Pixels of the layout kept free at the screen's lower and right edges at a scale that is not whole
// (clientPlaceFor).
constexpr int kFractionalScaleRoom = 3;

#ifndef Q_OS_WIN
// The icon read in the format its name gives and no other: Qt then uses its own PNG reader, where
// probing the contents would load every image format plugin first (about a millisecond at start).
QIcon iconFromFile(const QString& path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? QIcon(path) : QIcon(QPixmap::fromImage(image));
}
#endif

} // namespace

TForm::TForm(const FormDescription& description) : description_(description)
{
    setObjectName(Utf8Text(description.name));
    setWindowTitle(Utf8Text(description.caption));
    // Where the window draws its own frame, the client area stands inside it.
    UseOwnFrame(*this, FrameBoxes::Classic);

    // The window font at this screen's resolution; its measured text height sets the scale.
    setFont(FontAtScreenResolution(*description.font, description.pixelsPerInch));
    scale_ = measureScale();

    QPalette colours = palette();
    colours.setColor(QPalette::Window, description.color.resolve(colours));
    colours.setColor(QPalette::WindowText, description.font->color.resolve(colours));
    setPalette(colours);

    designClient_ =
        QSize(ScaledLength(description.designWidth, scale_), ScaledLength(description.designHeight, scale_));
    resize(ScaledLength(description.width, scale_), ScaledLength(description.height, scale_));

    for (const ControlDescription& control : description.controls) {
        QWidget* widget = CreateControl(control, *this, *description.font, scale_);
        widget->move(widget->pos() + contentsRect().topLeft());
        controls_.push_back({widget, &control, widget->geometry()});
        widget->installEventFilter(this);
    }
    applyTabOrder();
    for (const AccessibleDescription& accessible : description.accessibility) {
        QWidget* widget = controlBoundTo(accessible.control);
        if (!accessible.name.empty())
            widget->setAccessibleName(Utf8Text(accessible.name));
        widget->setAccessibleDescription(Utf8Text(accessible.description));
    }

    move(description.left, description.top);
#ifdef Q_OS_WIN
    // Windows places the frame itself, in device pixels, as the window is shown; Qt's frame
    // leaves out the left and right borders, which Windows 10 draws invisible.
    UseWindowsFrame(*this, QPoint(description.left, description.top));
#else
    // Kept at the designed place, moved inside the screen where its frame would not fit there,
    // whenever the window manager tells the frame.
    new FrameFollower(*this, [this](const QMargins& frame) { return clientPlaceFor(frame); });
#endif
    fitClientArea();

    // Qt asks for a polish of every new widget when the event loop next runs. A creation handler
    // that asks something first runs that loop (the prompt's) long before this window is shown,
    // and would polish it then; it is polished when it is first shown instead (applyLook).
    QCoreApplication::removePostedEvents(this, QEvent::PolishRequest);
    const auto parts = findChildren<QWidget*>();
    for (QWidget* part : parts)
        QCoreApplication::removePostedEvents(part, QEvent::PolishRequest);
}

void TForm::DoCreate() { DispatchEvent(OnCreate, this); }

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Polish)
        applyLook();
    // While a box is up the window takes no input on any road; a screen reader learns that its
    // controls are unavailable, and available again once the box has gone.
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)
        TellAvailabilityChanged(*this);
    return handled;
}

void TForm::applyLook()
{
    // Qt polishes a window just before it is first shown (or drawn or measured). What only the
    // shown window needs waits until then: its icon, and the controls' own fonts, each face and
    // size a font engine to load (a fifth of a millisecond or more) and the texts laid out again
    // in it. A creation handler that asks something first (the stake prompt) then does not wait
    // for them.
    if (lookApplied_)
        return;
    lookApplied_ = true;
#ifndef Q_OS_WIN // Windows takes the icon resource MAINICON (UseWindowsFrame)
    if (!description_.icon.empty())
        setWindowIcon(iconFromFile(Utf8Text(description_.icon)));
#endif
    for (Placed& placed : controls_) {
        ApplyControlFont(*placed.widget, *placed.description, scale_);
        // A fitted label measures its caption when polished; the anchors start from that size.
        placed.widget->ensurePolished();
        placed.designed.setSize(placed.widget->size());
    }
    fitClientArea();
}

double TForm::measureScale() const
{
    const int measured = QFontMetrics(font()).height();
    return measured == description_.textHeight ? 1.0 : static_cast<double>(measured) / description_.textHeight;
}

void TForm::applyTabOrder()
{
    std::vector<const Placed*> order;
    for (const Placed& placed : controls_) {
        if (placed.description->tabOrder != kNoTabStop)
            order.push_back(&placed);
    }
    std::sort(order.begin(), order.end(),
              [](const Placed* a, const Placed* b) { return a->description->tabOrder < b->description->tabOrder; });
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1]->widget, order[i]->widget);
}

void TForm::BindDescription()
{
    const auto bound = [this](HandlerBinding handler) -> TNotifyEvent {
        if (handler == nullptr)
            return {};
        return [this, handler](TObject* sender) { handler(*this, sender); };
    };
    OnCreate = bound(description_.onCreate);
    for (const Placed& placed : controls_) {
        if (placed.description->member != nullptr)
            placed.description->member(*this, *placed.widget);
        if (auto* button = dynamic_cast<TButton*>(placed.widget))
            button->OnClick = bound(placed.description->onClick);
    }
}

void WrongControlKind(const QWidget& control)
{
    const QByteArray name = control.objectName().toUtf8();
    std::fprintf(stderr, "tolmi: the window's member for %s is not of the control's kind\n", name.constData());
    std::abort();
}

QWidget* TForm::controlBoundTo(MemberBinding member) const
{
    for (const Placed& placed : controls_) {
        if (placed.description->member == member)
            return placed.widget;
    }
    std::fprintf(stderr, "tolmi: the window's accessible names refer to a member no control is bound to\n");
    std::abort();
}

QWidget* TForm::controlNamed(std::string_view name) const
{
    for (const Placed& placed : controls_) {
        if (placed.description->name == name)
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
    // Nothing refuses the close.
    event->accept();
    if (OnClosed)
        OnClosed();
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
    // A size asked by the program or by the window system gives way to the fitted one at once.
    fitClientArea();
    applyAnchors();
}

QPoint TForm::clientPlaceFor(const QMargins& frame) const
{
    // The designed place is the frame's outer corner. Where the frame would stand partly outside
    // the screen's available area there, the window moves just enough to be inside it.
    const QPoint designed(description_.left, description_.top);
    const QScreen* screen = QGuiApplication::screenAt(designed);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QPoint toClient(frame.left(), frame.top());
    if (screen == nullptr)
        return designed + toClient;
    // At a scale that is not whole (120 dpi on Windows: 1.25 device pixels a pixel) the screen, the
    // window's size and its frame are each rounded to whole pixels, and the placed frame was seen
    // to end 3 device pixels below the screen: the window keeps that much room from the lower
    // and right edges.
    QRect area = screen->availableGeometry();
    const qreal ratio = screen->devicePixelRatio();
    if (ratio != std::floor(ratio))
        area.adjust(0, 0, -kFractionalScaleRoom, -kFractionalScaleRoom);
    return InsideArea(QRect(designed, size().grownBy(frame)), area, devicePixelRatio()) + toClient;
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
    const QPoint origin = contentsRect().topLeft();
    if (box.topLeft() != origin) {
        const QPoint shift = box.topLeft() - origin;
        for (Placed& placed : controls_) {
            placed.widget->move(placed.widget->pos() - shift);
            placed.designed.translate(-shift);
        }
        box.moveTopLeft(origin);
    }
    designClient_ = box.size();
    // Qt resizes to fixed limits only when they change; a window resized past unchanged ones is
    // put back here.
    const QSize whole = box.size().grownBy(contentsMargins());
    setFixedSize(whole);
    if (size() != whole)
        resize(whole);
    fitting_ = false;
}

void TForm::applyAnchors()
{
    const QSize delta = contentsRect().size() - designClient_;
    for (const Placed& placed : controls_) {
        const unsigned anchors = placed.description->options.anchors;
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
