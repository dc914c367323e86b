#include "title_bar.h"

#include "colors.h"
#include "edges.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace {

bool forced = false;

// The frame: the raised edge and one line of the face inside it, around the whole window.
constexpr int kFrame = kEdgeWidth + 1;
// A line of the face between the bar and the client area.
constexpr int kBarGap = 1;
constexpr int kLowestBarHeight = 18;
constexpr int kCaptionIndent = 3;
// The close button, kept this far from the bar's right end; the caption keeps clear of it.
constexpr int kCloseWidth = 16, kCloseHeight = 14;
constexpr int kCloseMargin = 2;
constexpr int kCaptionToClose = 4;

QFont captionFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

int barHeight() { return std::max(kLowestBarHeight, QFontMetrics(captionFont()).height() + 4); }

// The cross of the classic close button, 8 x 7: in each row the left columns of its two strokes,
// each stroke two pixels wide.
constexpr int kCrossWidth = 8;
constexpr int kCrossRows[][2] = {{0, 6}, {1, 5}, {2, 4}, {3, 3}, {2, 4}, {1, 5}, {0, 6}};

class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* bar) : QAbstractButton(bar)
    {
        setObjectName(QStringLiteral("TitleBarClose"));
        setAccessibleName(QStringLiteral("Закрыть"));
        setFocusPolicy(Qt::NoFocus);
        resize(kCloseWidth, kCloseHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPalette& colours = palette();
        painter.fillRect(rect(), colours.color(QPalette::Button));
        DrawButtonEdge(painter, rect(), colours, isDown());
        // Pressed, the cross moves a pixel down and right as a pressed button's face does.
        const int shift = isDown() ? 1 : 0;
        const int left = (width() - kCrossWidth) / 2 + shift;
        const int top = (height() - static_cast<int>(std::size(kCrossRows))) / 2 + shift;
        for (int row = 0; row < static_cast<int>(std::size(kCrossRows)); ++row) {
            for (const int column : kCrossRows[row])
                painter.fillRect(QRect(left + column, top + row, 2, 1), colours.color(QPalette::ButtonText));
        }
    }
};

class TitleBar : public QWidget {
public:
    explicit TitleBar(QWidget& window) : QWidget(&window), window_(window), close_(new CloseButton(this))
    {
        setObjectName(QStringLiteral("TitleBar"));
        setFont(captionFont());
        // The closing takes the road of the compositor's close request.
        connect(close_, &QAbstractButton::clicked, this, [this] {
            if (QWindow* handle = window_.windowHandle())
                handle->close();
            else
                window_.close();
        });
        window.installEventFilter(this);
        layOut();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_) {
            switch (event->type()) {
            case QEvent::Paint:
                // The window's own painting draws nothing over its ground: the frame goes first.
                paintFrame();
                break;
            case QEvent::Resize:
                layOut();
                break;
            case QEvent::WindowTitleChange:
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
                update();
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
        const QRect captionArea(kCaptionIndent, 0, close_->x() - kCaptionToClose - kCaptionIndent, height());
        painter.setClipRect(captionArea);
        painter.drawText(captionArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, window_.windowTitle());
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        if (QWindow* handle = window_.windowHandle())
            handle->startSystemMove();
        event->accept();
    }

    // A double click maximises nothing: the window keeps its size.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

private:
    void layOut()
    {
        setGeometry(kFrame, kFrame, std::max(0, window_.width() - 2 * kFrame), barHeight());
        close_->move(width() - kCloseMargin - kCloseWidth, (height() - kCloseHeight) / 2);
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
    CloseButton* close_;
};

} // namespace

bool DrawsOwnFrame() { return forced || QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void ForceOwnFrame(bool on) { forced = on; }

void UseOwnFrame(QWidget& window)
{
    if (!DrawsOwnFrame())
        return;
    // Qt drops the frameless hint beside hints for a title bar's buttons.
    window.setWindowFlags(window.windowType() | Qt::FramelessWindowHint);
    window.setContentsMargins(kFrame, kFrame + barHeight() + kBarGap, kFrame, kFrame);
    new TitleBar(window);
}

int OwnFrameWidthFor(const QString& caption)
{
    return 2 * kFrame + kCaptionIndent + QFontMetrics(captionFont()).horizontalAdvance(caption) + kCaptionToClose +
           kCloseWidth + kCloseMargin;
}
