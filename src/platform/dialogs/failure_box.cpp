#include "failure_box.h"

#include "platform/desktop/empty_caption.h"
#include "platform/desktop/stay_on_screen.h"
#include "platform/desktop/title_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Room kept for the window manager's frame and title bar, which are not known before the box is
// shown.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
constexpr int kPreferredTextWidth = 500;
constexpr int kNarrowestText = 50;
// The message box's gap between the icon and the text, beside the layout's spacing.
constexpr int kIconIndent = 7;
// Room beside the caption in a window manager's title bar for its buttons (the box has no icon
// there, so less than the stake prompt keeps).
constexpr int kTitleBarRoomBesideCaption = 50;
// How far a long caption widens the box, as a message box widens: to the whole screen (less the
// frame) on one up to kSmallScreen wide, else to the screen less kCaptionScreenMargin and at most
// kWidestForCaption.
constexpr int kSmallScreen = 1024;
constexpr int kCaptionScreenMargin = 480;
constexpr int kWidestForCaption = 1000;

// The message drawn by a layout of its own: left to right whatever the desktop's direction, the
// player's quote isolated, and lines that may break inside a word wider than the line, none of
// which a label's own drawing does. The label keeps the message as it was built, for a screen
// reader; it is given exactly the size of the lines.
class MessageLabel : public QLabel {
public:
    MessageLabel(const QString& text, QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("FailureBoxText"));
        setTextFormat(Qt::PlainText);
        setText(text);
        layout_.setText(FailureDisplayText(text));
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
    }

    // Lays the text out at most `widest` pixels wide and takes the size the lines need.
    QSize layOut(int widest)
    {
        layout_.setFont(font());
        layout_.beginLayout();
        qreal height = 0;
        qreal width = 0;
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(widest);
            line.setPosition(QPointF(0, height));
            height += line.height();
            width = std::max(width, line.naturalTextWidth());
        }
        layout_.endLayout();
        const QSize size(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
        setFixedSize(size);
        return size;
    }

    const QTextLayout& lines() const { return layout_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layout_.draw(&painter, QPointF(0, 0));
    }

private:
    QTextLayout layout_;
};

// What a screen reader reads of the box: an alert, named by its caption or, without one, by the
// message, whose value is the message.
class FailureBoxAccessible : public QAccessibleWidget {
public:
    explicit FailureBoxAccessible(FailureBox* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text kind) const override
    {
        const QString message = static_cast<const FailureBox*>(widget())->text();
        switch (kind) {
        case QAccessible::Name: {
            const QString name = QAccessibleWidget::text(kind);
            return name.isEmpty() ? message : name;
        }
        case QAccessible::Value:
            return message;
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface* failureBoxAccessible(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<FailureBox*>(object))
        return new FailureBoxAccessible(box);
    return nullptr;
}

// The box is placed over its window before it takes its final size, so it can end up partly off
// the screen: once shown, it is moved back inside.
class MoveInsideScreenOnceShown : public QObject {
public:
    MoveInsideScreenOnceShown(QWidget& box, const QRect& available) : QObject(&box), box_(box), available_(available)
    {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &box_ && event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, [this] { moveInside(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    void moveInside()
    {
        const QRect frame = box_.frameGeometry();
        const QPoint corner = InsideArea(frame, available_);
        if (corner != frame.topLeft())
            box_.move(corner);
    }

    QWidget& box_;
    QRect available_;
};

// The style's stop icon at its message box size, for the density of the screen the box opens on.
QPixmap stopIcon(const QWidget& box)
{
    const QStyle* style = box.style();
    const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    const QWidget* parent = box.parentWidget();
    const QWindow* window = parent != nullptr ? parent->window()->windowHandle() : nullptr;
    const qreal ratio = window != nullptr ? window->devicePixelRatio() : qApp->devicePixelRatio();
    return style->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &box).pixmap(QSize(size, size), ratio);
}

} // namespace

FailureBox::FailureBox(const QString& caption, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      text_(text),
      icon_(new QLabel(this)),
      message_(new MessageLabel(text, this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok, this))
{
    static const bool accessible = (QAccessible::installFactory(failureBoxAccessible), true);
    (void)accessible;
    setObjectName(QStringLiteral("FailureBox"));
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    // The icon stays on the left of the text on a right-to-left desktop too.
    setLayoutDirection(Qt::LeftToRight);
    UseOwnFrame(*this);
    KeepEmptyCaptionEmpty(*this);

    icon_->setObjectName(QStringLiteral("FailureBoxIcon"));
    icon_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    icon_->setPixmap(stopIcon(*this));
    buttons_->setObjectName(QStringLiteral("FailureBoxButtons"));
    buttons_->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto& ok = okButton();
    ok.setObjectName(QStringLiteral("FailureBoxOk"));
    if (auto* push = qobject_cast<QPushButton*>(&ok))
        push->setDefault(true);
    ok.setFocus();

    // The message box's grid: the icon at the top left over two rows, an indent, the text, and
    // the button row across the whole width.
    grid_ = new QGridLayout(this);
    grid_->addWidget(icon_, 0, 0, 2, 1, Qt::AlignTop);
    grid_->addItem(new QSpacerItem(kIconIndent, 1, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 1, 2, 1);
    grid_->addWidget(message_, 0, 2, 1, 1);
    grid_->addWidget(buttons_, 2, 0, 1, 3);
    grid_->setSizeConstraint(QLayout::SetNoConstraint);

    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    auto* drawn = static_cast<MessageLabel*>(message_);
    // The rest of the box (icon, margins, button row) around the text.
    drawn->setFixedSize(0, 0);
    grid_->activate();
    const QSize chrome = grid_->totalMinimumSize();
    const int room = available.isEmpty() ? kPreferredTextWidth : available.width() - chrome.width() - kFrameWidth;
    const int widest = std::max(kNarrowestText, std::min(kPreferredTextWidth, room));
    const int highest = std::max(kNarrowestText, available.height() - chrome.height() - kFrameHeight);
    const int captionWidth = QFontMetrics(QApplication::font()).horizontalAdvance(caption) + kTitleBarRoomBesideCaption;
    const int captionRoom = available.width() <= kSmallScreen
                                ? available.width() - kFrameWidth
                                : std::min(available.width() - kCaptionScreenMargin, kWidestForCaption);
    captionWidth_ = available.isEmpty() ? captionWidth : std::min(captionWidth, captionRoom);

    if (drawn->layOut(widest).height() > highest && !available.isEmpty()) {
        // Taller than the screen allows: the text scrolls in an area of the height there is.
        area_ = new QScrollArea(this);
        area_->setObjectName(QStringLiteral("FailureBoxTextArea"));
        area_->setFrameShape(QFrame::NoFrame);
        area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area_->setFocusPolicy(Qt::NoFocus);
        grid_->removeWidget(message_);
        area_->setWidget(message_);
        grid_->addWidget(area_, 0, 2, 1, 1);
        const int bar = area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area_);
        area_->setFixedSize(drawn->layOut(widest - bar).width() + bar, highest);
    }
    fitToContents();

    if (screen != nullptr)
        new MoveInsideScreenOnceShown(*this, available);
    KeepOnScreenWhileAlone(*this);
}

const QLabel& FailureBox::message() const { return *message_; }

const QTextLayout& FailureBox::lines() const { return static_cast<const MessageLabel*>(message_)->lines(); }

QAbstractButton& FailureBox::okButton() const { return *buttons_->button(QDialogButtonBox::Ok); }

void FailureBox::fitToContents()
{
    if (grid_ == nullptr)
        return;
    grid_->activate();
    const QSize least = grid_->totalMinimumSize();
    setFixedSize(std::max(least.width(), captionWidth_), least.height());
}

bool FailureBox::event(QEvent* event)
{
    // The own frame shown or hidden changes the contents margins: the client area keeps its size.
    if (event->type() == QEvent::ContentsRectChange)
        fitToContents();
    return QDialog::event(event);
}

void FailureBox::keyPressEvent(QKeyEvent* event)
{
#ifdef Q_OS_WIN
    // Windows' message boxes copy themselves as text between rules: caption, message, buttons.
    if (event->matches(QKeySequence::Copy)) {
        const QString rule = QStringLiteral("---------------------------\n");
        QGuiApplication::clipboard()->setText(rule + windowTitle() + u'\n' + rule + text_ + u'\n' + rule +
                                              okButton().text() + QStringLiteral("   \n") + rule);
        return;
    }
#endif
    QDialog::keyPressEvent(event);
}

void FailureBox::showEvent(QShowEvent* event)
{
    // A screen reader announces the alert as it comes up.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    QDialog::showEvent(event);
}

void ShowFailureBox(const QString& caption, const QString& text, QWidget* owner)
{
    const QPointer<QWidget> wasActive = QApplication::activeWindow();
    QWidget* parent = owner != nullptr ? owner : wasActive.data();
    {
        FailureBox box(caption, text, parent);
        box.exec();
    }
    // The window that was active before the box gets the activation, and with it its focus, back;
    // window managers differ in whether they do this themselves.
    if (wasActive && wasActive->isVisible())
        wasActive->activateWindow();
}
