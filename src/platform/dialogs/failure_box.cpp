#include "failure_box.h"

#include "failure_text_view.h"
#include "platform/desktop/empty_caption.h"
#include "platform/desktop/frame_follower.h"
#include "platform/desktop/stay_on_screen.h"
#include "platform/desktop/title_bar.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// Room kept for the window manager's frame and title bar, which are not known before the box is
// shown.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
constexpr int kPreferredTextWidth = 500;

// Qt's own drawing of the box's label cannot wrap inside a word and lays the player's text out
// in its own direction: a FailureText draws the message on it instead, and where the box would
// not fit on the screen the label scrolls inside it.
void drawMessageInPlace(QMessageBox& box, const QRect& available)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int index = label != nullptr && grid != nullptr ? grid->indexOf(label) : -1;
    if (index < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    auto* message = new FailureText(*label);

    // The rest of the box (icon, margins, button row) around the text.
    label->setFixedSize(0, 0);
    grid->activate();
    const QSize chrome = grid->totalMinimumSize();
    const int widest = std::max(50, std::min(kPreferredTextWidth, available.width() - chrome.width() - kFrameWidth));
    const int highest = std::max(50, available.height() - chrome.height() - kFrameHeight);
    if (message->layOut(widest).height() <= highest)
        return;

    auto* area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("FailureBoxTextArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setFocusPolicy(Qt::NoFocus);
    grid->removeWidget(label);
    area->setWidget(label);
    grid->addWidget(area, row, column, rows, columns);
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    area->setFixedSize(message->layOut(widest - bar).width() + bar, highest);
}

// The box is placed over its window before it takes its final size, so it can end up partly off
// the screen: once shown, it is moved back inside.
class KeepWithinScreen : public QObject {
public:
    KeepWithinScreen(QWidget& box, const QRect& available) : QObject(&box), box_(box), available_(available)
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

} // namespace

void ShowFailureBox(const QString& caption, const QString& text, QWidget* owner)
{
    const QPointer<QWidget> wasActive = QApplication::activeWindow();
    QWidget* parent = owner != nullptr ? owner : wasActive.data();
    {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
        box.setObjectName(QStringLiteral("FailureBox"));
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        // The icon stays on the left of the text on a right-to-left desktop too.
        box.setLayoutDirection(Qt::LeftToRight);
        UseOwnFrame(box);
        KeepEmptyCaptionEmpty(box);
        const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            drawMessageInPlace(box, screen->availableGeometry());
            new KeepWithinScreen(box, screen->availableGeometry());
        }
        KeepOnScreenWhileAlone(box);
        box.exec();
    }
    // The window that was active before the box gets the activation, and with it its focus, back;
    // window managers differ in whether they do this themselves.
    if (wasActive && wasActive->isVisible())
        wasActive->activateWindow();
}
