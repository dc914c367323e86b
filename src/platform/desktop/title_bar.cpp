#include "title_bar.h"

#include "compositor_frames.h"
#include "platform/controls/colors.h"
#include "platform/controls/edges.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

bool forced = false;

// The frame: the raised edge and one line of the face inside it, around the whole window.
constexpr int kFrame = kEdgeWidth + 1;
// A line of the face between the bar and the client area.
constexpr int kBarGap = 1;
constexpr int kLowestBarHeight = 18;
constexpr int kCaptionIndent = 3;
// The caption's boxes, kept this far from the bar's right end: the close box alone, or minimise
// and maximise side by side before it with a gap; the caption keeps clear of the first.
constexpr int kBoxWidth = 16, kBoxHeight = 14;
constexpr int kCloseMargin = 2;
constexpr int kGapBeforeClose = 2;
constexpr int kCaptionToClose = 4;
// The window's icon at the bar's left, the caption after it.
constexpr int kIconSize = 16;
constexpr int kIconToCaption = 3;

QFont captionFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

int barHeight() { return std::max(kLowestBarHeight, QFontMetrics(captionFont()).height() + 4); }

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The close road: as the compositor's close request, which a dialog takes as its Cancel.
void closeByRequest(QWidget& window)
{
    if (QWindow* handle = window.windowHandle())
        handle->close();
    else
        window.close();
}

enum class Glyph { Close, Minimise, Maximise };

// The classic glyphs, each a list of rectangles from the glyph's top left.
// The cross, 8 x 7: in each row the left columns of its two strokes, each stroke two pixels wide.
constexpr int kCrossWidth = 8;
constexpr int kCrossRows[][2] = {{0, 6}, {1, 5}, {2, 4}, {3, 3}, {2, 4}, {1, 5}, {0, 6}};
// The bar of the minimise box, 6 x 2 at the glyph's bottom; the window of the maximise box,
// 9 x 9 with a top line 2 high.
constexpr QRect kMinimiseBar(0, 7, 6, 2);
constexpr int kMaximiseSide = 9;

void drawGlyph(QPainter& painter, Glyph glyph, const QRect& face, int shift, const QColor& ink)
{
    const auto at = [&](int width, int height) {
        return QPoint(face.left() + (face.width() - width) / 2 + shift,
                      face.top() + (face.height() - height) / 2 + shift);
    };
    switch (glyph) {
    case Glyph::Close: {
        const QPoint origin = at(kCrossWidth, static_cast<int>(std::size(kCrossRows)));
        for (int row = 0; row < static_cast<int>(std::size(kCrossRows)); ++row) {
            for (const int column : kCrossRows[row])
                painter.fillRect(QRect(origin.x() + column, origin.y() + row, 2, 1), ink);
        }
        break;
    }
    case Glyph::Minimise: {
        const QPoint origin = at(kMaximiseSide, kMaximiseSide);
        painter.fillRect(kMinimiseBar.translated(origin), ink);
        break;
    }
    case Glyph::Maximise: {
        const QPoint origin = at(kMaximiseSide, kMaximiseSide);
        const QRect outline(origin, QSize(kMaximiseSide, kMaximiseSide));
        painter.fillRect(QRect(outline.topLeft(), QSize(kMaximiseSide, 2)), ink);
        painter.fillRect(QRect(outline.left(), outline.top(), 1, kMaximiseSide), ink);
        painter.fillRect(QRect(outline.right(), outline.top(), 1, kMaximiseSide), ink);
        painter.fillRect(QRect(outline.left(), outline.bottom(), kMaximiseSide, 1), ink);
        break;
    }
    }
}

// A box of the caption: the close, minimise or maximise box. Disabled, its glyph is greyed with
// a light shadow, as the classic frame shows a box that does nothing.
class CaptionBox : public QAbstractButton {
public:
    CaptionBox(QWidget* bar, Glyph glyph, const char* name, const QString& accessibleName)
        : QAbstractButton(bar), glyph_(glyph)
    {
        setObjectName(QLatin1String(name));
        setAccessibleName(accessibleName);
        setFocusPolicy(Qt::NoFocus);
        resize(kBoxWidth, kBoxHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& colours = palette();
        painter.fillRect(rect(), colours.color(QPalette::Button));
        DrawButtonEdge(painter, rect(), colours, isDown());
        // Pressed, the glyph moves a pixel down and right as a pressed button's face does.
        const int shift = isDown() ? 1 : 0;
        if (isEnabled()) {
            drawGlyph(painter, glyph_, rect(), shift, colours.color(QPalette::Active, QPalette::ButtonText));
        } else {
            drawGlyph(painter, glyph_, rect(), 1, colours.color(QPalette::Light));
            drawGlyph(painter, glyph_, rect(), 0, colours.color(QPalette::Dark));
        }
    }

private:
    Glyph glyph_;
};

// The window's icon on the bar; a press on it opens the system menu.
class IconBox : public QWidget {
public:
    IconBox(QWidget* bar, QWidget& window, std::function<void(QPoint)> openMenu)
        : QWidget(bar), window_(window), openMenu_(std::move(openMenu))
    {
        setObjectName(QStringLiteral("TitleBarIcon"));
        resize(kIconSize, kIconSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        window_.windowIcon().paint(&painter, rect());
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            openMenu_(mapTo(parentWidget(), QPoint(0, height())));
    }

private:
    QWidget& window_;
    std::function<void(QPoint)> openMenu_;
};

class TitleBar : public QWidget {
public:
    TitleBar(QWidget& window, FrameBoxes boxes)
        : QWidget(&window),
          window_(window),
          close_(new CaptionBox(this, Glyph::Close, "TitleBarClose", QStringLiteral("Закрыть")))
    {
        setObjectName(QStringLiteral("TitleBar"));
        setFont(captionFont());
        connect(close_, &QAbstractButton::clicked, this, [this] { closeByRequest(window_); });
        if (boxes == FrameBoxes::Classic) {
            icon_ = new IconBox(this, window, [this](QPoint where) { openMenu(where); });
            minimise_ = new CaptionBox(this, Glyph::Minimise, "TitleBarMinimise", QStringLiteral("Свернуть"));
            // The window keeps its size: the maximise box is shown, greyed, and does nothing.
            maximise_ = new CaptionBox(this, Glyph::Maximise, "TitleBarMaximise", QStringLiteral("Развернуть"));
            maximise_->setEnabled(false);
            // Where the compositor says it cannot minimise, the box is greyed, as its menu item.
            minimise_->setEnabled(CompositorCanMinimise());
            connect(minimise_, &QAbstractButton::clicked, this, [this] { minimise(); });
            auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), &window);
            connect(menuKey, &QShortcut::activated, this, [this] {
                if (!isHidden())
                    openMenu(QPoint(icon_->x(), height()));
            });
        }
        window.installEventFilter(this);
        layOut();
    }

    // Shows or hides the frame and the bar. The client area keeps its size: the window's
    // contents margins become the frame's or none, and the window grows or shrinks with them
    // (the form fits itself to its client area, a layout sizes its window).
    void setShown(bool shown)
    {
        const QMargins margins = shown ? OwnFrameMargins() : QMargins();
        if (shown == !isHidden() && window_.contentsMargins() == margins)
            return;
        setVisible(shown);
        window_.setContentsMargins(margins);
        // A window sized by its layout takes its new size now, not on the layout's next pass:
        // the frame may change just before the window's first frame is drawn.
        if (QLayout* layout = window_.layout())
            layout->activate();
        window_.update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (moveArmed_ && armedMoveFilter(watched, event))
            return true;
        if (watched == &window_) {
            switch (event->type()) {
            case QEvent::Paint:
                // The window's own painting draws nothing over its ground: the frame goes first.
                if (!isHidden())
                    paintFrame();
                break;
            case QEvent::Resize:
                layOut();
                break;
            case QEvent::WindowTitleChange:
            case QEvent::WindowIconChange:
            case QEvent::WindowDeactivate:
                disarmMove();
                [[fallthrough]];
            case QEvent::WindowActivate:
                update();
                if (icon_ != nullptr)
                    icon_->update();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool active = window_.isActiveWindow();
        const QPalette& colours = palette();
        // The classic caption: white on navy while active, the face's grey on dark grey while not.
        painter.fillRect(rect(), active ? clNavy.resolve(colours) : colours.color(QPalette::Dark));
        painter.setPen(active ? clWhite.resolve(colours) : colours.color(QPalette::Button));
        const int left = icon_ != nullptr ? icon_->geometry().right() + 1 + kIconToCaption : kCaptionIndent;
        const QRect captionArea(left, 0, firstBox()->x() - kCaptionToClose - left, height());
        painter.setClipRect(captionArea);
        painter.drawText(captionArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, window_.windowTitle());
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() == Qt::RightButton && icon_ != nullptr) {
            openMenu(event->position().toPoint());
            return;
        }
        if (event->button() != Qt::LeftButton)
            return;
        if (QWindow* handle = window_.windowHandle())
            handle->startSystemMove();
    }

    // A double click maximises nothing: the window keeps its size.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

private:
    QAbstractButton* firstBox() const { return minimise_ != nullptr ? minimise_ : close_; }

    void layOut()
    {
        setGeometry(kFrame, kFrame, std::max(0, window_.width() - 2 * kFrame), barHeight());
        const int top = (height() - kBoxHeight) / 2;
        close_->move(width() - kCloseMargin - kBoxWidth, top);
        if (maximise_ != nullptr) {
            maximise_->move(close_->x() - kGapBeforeClose - kBoxWidth, top);
            minimise_->move(maximise_->x() - kBoxWidth, top);
        }
        if (icon_ != nullptr)
            icon_->move(kCaptionIndent, (height() - kIconSize) / 2);
    }

    void minimise() { window_.showMinimized(); }

    // Move from the system menu. A window can only ask the compositor to move it with the press
    // of a button that the compositor has just given it (xdg_toplevel.move wants that press's
    // serial; weston, for one, also wants it pressed on the window itself), and the menu's click
    // was the menu's. So the window waits, with the move cursor, for the next press on it: the
    // left button starts the compositor's move there, and the window follows the pointer until
    // the button goes up; another button or Esc gives up the move, as does the window going
    // inactive.
    void armMove()
    {
        if (moveArmed_)
            return;
        moveArmed_ = true;
        window_.setCursor(Qt::SizeAllCursor);
        qApp->installEventFilter(this);
    }

    void disarmMove()
    {
        if (!moveArmed_)
            return;
        moveArmed_ = false;
        window_.unsetCursor();
        qApp->removeEventFilter(this);
    }

    // While a move is armed: the press or key that ends it goes to nothing else.
    bool armedMoveFilter(QObject* watched, QEvent* event)
    {
        const QWidget* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != &window_)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            disarmMove();
            QWindow* handle = window_.windowHandle();
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && handle != nullptr)
                handle->startSystemMove();
            return true;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                disarmMove();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    // The system menu, its top left at `where` on the bar: what the fixed-size window can do
    // enabled, the rest greyed as the classic menu shows them; Close in bold, the default.
    void openMenu(QPoint where)
    {
        if (menu_ == nullptr) {
            menu_ = new QMenu(&window_);
            menu_->setObjectName(QStringLiteral("SystemMenu"));
            menu_->addAction(QStringLiteral("Восстановить"))->setEnabled(false);
            QAction* moveItem = menu_->addAction(QStringLiteral("Переместить"));
            moveItem->setObjectName(QStringLiteral("SystemMenuMove"));
            // Queued: the menu is gone, with its hold on the pointer, before the move is armed.
            connect(moveItem, &QAction::triggered, this,
                    [this] { QMetaObject::invokeMethod(this, [this] { armMove(); }, Qt::QueuedConnection); });
            menu_->addAction(QStringLiteral("Размер"))->setEnabled(false);
            QAction* minimiseItem = menu_->addAction(QStringLiteral("Свернуть"));
            minimiseItem->setObjectName(QStringLiteral("SystemMenuMinimise"));
            minimiseItem->setEnabled(minimise_->isEnabled());
            connect(minimiseItem, &QAction::triggered, this, [this] { minimise(); });
            menu_->addAction(QStringLiteral("Развернуть"))->setEnabled(false);
            menu_->addSeparator();
            QAction* close = menu_->addAction(QStringLiteral("Закрыть\tAlt+F4"));
            close->setObjectName(QStringLiteral("SystemMenuClose"));
            QFont bold = menu_->font();
            bold.setBold(true);
            close->setFont(bold);
            menu_->setDefaultAction(close);
            // Queued: the menu is gone before the window closes.
            connect(close, &QAction::triggered, this, [this] {
                QMetaObject::invokeMethod(this, [this] { closeByRequest(window_); }, Qt::QueuedConnection);
            });
        }
        menu_->popup(mapToGlobal(where));
    }

    void paintFrame()
    {
        QPainter painter(&window_);
        const QPalette& colours = window_.palette();
        const QColor face = colours.color(QPalette::Button);
        const QRect whole = window_.rect();
        DrawButtonEdge(painter, whole, colours, false);
        const QRect inner = whole.adjusted(kEdgeWidth, kEdgeWidth, -kEdgeWidth, -kEdgeWidth);
        DrawEdgeRing(painter, inner, face, face);
        painter.fillRect(QRect(kFrame, kFrame + height(), width(), kBarGap), face);
    }

    QWidget& window_;
    QAbstractButton* close_;
    IconBox* icon_ = nullptr;
    QAbstractButton* minimise_ = nullptr;
    QAbstractButton* maximise_ = nullptr;
    QMenu* menu_ = nullptr;
    bool moveArmed_ = false; // Move was chosen in the menu: the next press moves the window
};

} // namespace

bool DrawsOwnFrame() { return forced || (onWayland() && !CompositorOffersFrames()); }

bool MayDrawOwnFrame() { return DrawsOwnFrame() || (onWayland() && CanFollowCompositorFrames()); }

QMargins OwnFrameMargins() { return {kFrame, kFrame + barHeight() + kBarGap, kFrame, kFrame}; }

void ForceOwnFrame(bool on) { forced = on; }

void UseOwnFrame(QWidget& window, FrameBoxes boxes)
{
    // On Wayland nothing else closes a window by Alt+F4 where the compositor passes the key on;
    // under X the window manager does.
    if (forced || onWayland()) {
        auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), &window);
        QObject::connect(closeKey, &QShortcut::activated, &window, [&window] { closeByRequest(window); });
    }
    if (!MayDrawOwnFrame())
        return;
    // Qt drops the frameless hint beside hints for a title bar's buttons. Frameless, Qt asks the
    // compositor nothing about the frame: where the game follows the compositor's choice, the
    // game asks itself.
    window.setWindowFlags(window.windowType() | Qt::FramelessWindowHint);
    auto* bar = new TitleBar(window, boxes);
    if (DrawsOwnFrame()) {
        bar->setShown(true);
        return;
    }
    // Hidden until the window's first frame, which wears the frame the compositor has chosen by
    // then (the game's own where it has not chosen).
    bar->setShown(false);
    FollowCompositorFrame(window, [&window](bool drawOwn) { ShowOwnFrame(window, drawOwn); });
}

void ShowOwnFrame(QWidget& window, bool shown)
{
    // The bar has no meta-object of its own for findChild to cast to.
    auto* bar =
        dynamic_cast<TitleBar*>(window.findChild<QWidget*>(QStringLiteral("TitleBar"), Qt::FindDirectChildrenOnly));
    if (bar != nullptr)
        bar->setShown(shown);
}

int OwnFrameWidthFor(const QString& caption)
{
    return 2 * kFrame + kCaptionIndent + QFontMetrics(captionFont()).horizontalAdvance(caption) + kCaptionToClose +
           kBoxWidth + kCloseMargin;
}
