#include "input_dialog.h"

#include "platform/controls/click_keys.h"
#include "platform/controls/first_line_only.h"
#include "platform/desktop/frame_follower.h"
#include "platform/desktop/stay_on_screen.h"
#include "platform/desktop/title_bar.h"
#include "whole_character_limit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kFieldWidth = 260;
// Room in the window manager's title bar beside the caption for the icon and the close box.
constexpr int kTitleBarRoomBesideCaption = 120;

} // namespace

TInputDialog::TInputDialog(const QString& caption, const QString& prompt, const QString& defaultText)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      prompt_(new QLabel(prompt, this)),
      field_(new QLineEdit(defaultText, this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("InputBox"));
    setWindowTitle(caption);
    setModal(true);
    // "OK" stays on the left of "Cancel" on a right-to-left desktop too, as the window keeps its
    // layout.
    setLayoutDirection(Qt::LeftToRight);

    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setWordWrap(true);
    field_->setObjectName(QStringLiteral("InputBoxField"));
    // A paste is taken up to its first line break. Qt's own limit cuts an inserted text at a
    // unit, so it could split a character.
    field_->setValidator(new FirstLineOnly(field_, new WholeCharacterLimit(kMaxLength, field_)));
    ok_->setObjectName(QStringLiteral("InputBoxOk"));
    cancel_->setObjectName(QStringLiteral("InputBoxCancel"));
    ok_->setDefault(true);

    prompt_->setBuddy(field_);
    UseOwnFrame(*this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addWidget(prompt_);
    column->addWidget(field_);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);
    // The prompt and the field are as wide as the title bar needs for the whole caption.
    // Where the compositor may switch between its frame and the game's, the wider of the two.
    int width = kFieldWidth;
    if (MayDrawOwnFrame()) {
        const QMargins around = OwnFrameMargins() + column->contentsMargins();
        width = std::max(width, OwnFrameWidthFor(caption) - around.left() - around.right());
    }
    if (!DrawsOwnFrame())
        width =
            std::max(width, QFontMetrics(QApplication::font()).horizontalAdvance(caption) + kTitleBarRoomBesideCaption);
    prompt_->setFixedWidth(width);
    field_->setFixedWidth(width);

    setTabOrder(field_, ok_);
    setTabOrder(ok_, cancel_);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    ok_->installEventFilter(this);
    cancel_->installEventFilter(this);

    field_->selectAll();
    field_->setFocus();
    KeepOnScreenWhileAlone(*this);
    new FrameFollower(*this, [this](const QMargins& frame) { return centredClientFor(frame); });
}

QString TInputDialog::Text() const { return field_->text(); }

bool TInputDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's buttons click on Enter and Space whatever modifiers are held.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsClickKey(key->key()) && WithModifier(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TInputDialog::keyPressEvent(QKeyEvent* event)
{
    // The field passes Enter on to the dialog, which would take the keypad's with a modifier held.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && WithModifier(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QPoint TInputDialog::centredClientFor(const QMargins& frame) const
{
    // The whole window, frame included, in the middle of the screen.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    QRect outer = geometry().marginsAdded(frame);
    if (screen != nullptr)
        outer.moveCenter(screen->availableGeometry().center());
    return outer.topLeft() + QPoint(frame.left(), frame.top());
}
