/*
 * Builds both comparison windows from stock Qt widgets. Small helpers create a child at a fixed
 * place and colour it, and the window's constructor calls them from back to front, since later
 * siblings lie on top. A click reaches throwOnce through the clicked signal, and it writes to
 * three fields whose pointers the constructor kept. The prompt leaves placement to layouts and
 * gives its answer as the dialog's result. Qt's parent ownership frees the controls, so nothing
 * here deletes them.
 */
#include "floor_window.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace {

// The size is in pixels, not points, so the text keeps its proportion to the fixed pixel
// rectangles whatever the screen's DPI.
QFont face(const char* family, int pixels, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Changes one role in a copy of the palette and writes it back, so roles set by earlier calls
// survive and calls can be stacked, as memo() does with Base and Text.
void colour(QWidget* widget, QPalette::ColorRole role, const QColor& value)
{
    QPalette colours = widget->palette();
    colours.setColor(role, value);
    widget->setPalette(colours);
}

QLabel* label(QWidget* parent, const QString& text, const QRect& place)
{
    auto* control = new QLabel(text, parent);
    control->setGeometry(place);
    // A plain child widget lets its parent show through; without this the Window colour set next
    // would not be painted.
    control->setAutoFillBackground(true);
    colour(control, QPalette::Window, Qt::darkCyan);
    return control;
}

QPlainTextEdit* memo(QWidget* parent, const QString& text, const QRect& place, const QFont& font)
{
    auto* control = new QPlainTextEdit(text, parent);
    control->setGeometry(place);
    control->setFont(font);
    control->setFrameShape(QFrame::NoFrame);
    colour(control, QPalette::Base, QColor(128, 128, 0));
    colour(control, QPalette::Text, Qt::darkBlue);
    return control;
}

QLineEdit* edit(QWidget* parent, const QString& text, const QRect& place)
{
    auto* control = new QLineEdit(text, parent);
    control->setGeometry(place);
    return control;
}

} // namespace

void useFloorLook()
{
    // create() gives null for a style Qt does not have, and the current look then stays.
    // setStyle() takes ownership of the style.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
}

FloorWindow::FloorWindow()
{
    setWindowTitle(QStringLiteral("Floor window"));
    setFont(face("DejaVu Sans", 11, false));
    setFixedSize(305, 345);

    // Must be created first: it fills the whole window and would cover any control made before it.
    label(this, QString(), QRect(0, 0, 305, 345));
    message_ = label(this, QStringLiteral("Кидайте монету"), QRect(48, 192, 81, 13));
    QLabel* caption = label(this, QStringLiteral("Ваши монеты по 5 руб."), QRect(32, 136, 145, 16));
    caption->setFont(face("DejaVu Sans", 13, false));
    colour(caption, QPalette::WindowText, Qt::white);
    label(this, QStringLiteral("®Drel"), QRect(264, 216, 30, 13));

    auto* panel = new QFrame(this);
    panel->setGeometry(200, 8, 97, 201);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    colour(panel, QPalette::Window, QColor(128, 128, 0));

    const QFont payTable = face("P052", 19, true);
    memo(this, QStringLiteral("111\n222\n333\n444\n555\n666\n777\n888"), QRect(208, 16, 41, 185), payTable);

    throw_ = new QPushButton(QStringLiteral("Кинуть"), this);
    throw_->setGeometry(64, 80, 81, 25);
    throw_->setFont(face("DejaVu Sans", 11, true));
    connect(throw_, &QPushButton::clicked, this, [this] { throwOnce(); });

    roll_ = edit(this, QStringLiteral("777"), QRect(78, 16, 54, 52));
    roll_->setReadOnly(true);
    roll_->setFont(face("P052", 32, true));
    colour(roll_, QPalette::Text, Qt::red);

    // Hidden explicitly, so showing the window does not reveal it.
    edit(this, QStringLiteral("0"), QRect(232, 240, 33, 21))->setVisible(false);

    coinsField_ = edit(this, QString::number(coins_), QRect(88, 152, 33, 41));
    coinsField_->setReadOnly(true);
    coinsField_->setFrame(false);
    coinsField_->setFont(face("P052", 24, true));
    colour(coinsField_, QPalette::Base, Qt::darkCyan);
    colour(coinsField_, QPalette::Text, Qt::darkMagenta);

    // Starts at x = 243 while the first memo ends at 208 + 41 = 249, so this later one covers the
    // overlap.
    memo(this, QStringLiteral("x 1\nx 2\nx 5\nx 10\nx 15\nx 20\nx 30\nx 40"), QRect(243, 16, 49, 185), payTable);

    auto* exit = new QPushButton(QStringLiteral("Выход"), this);
    exit->setGeometry(216, 312, 75, 25);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void FloorWindow::throwOnce()
{
    // Gives 111 to 910. The multiples of 111 in that range are 111 to 888, 8 values out of 800, so
    // about one throw in a hundred wins.
    const auto roll = static_cast<int>(111 + engine_() % 800);
    const bool won = roll % 111 == 0;
    // A loss at 1 coin goes back to 50, so the count never reaches 0 and clicking can go on
    // without a top-up.
    coins_ = won ? coins_ + 1 : (coins_ > 1 ? coins_ - 1 : 50);
    roll_->setText(QString::number(roll));
    coinsField_->setText(QString::number(coins_));
    message_->setText(won ? QStringLiteral("Ты выйграл 1 монету!") : QStringLiteral("Ты ничего не выйграл!"));
}

FloorPrompt::FloorPrompt()
{
    setWindowTitle(QStringLiteral("Добро пожаловать!"));
    auto* prompt = new QLabel(QStringLiteral("Введите вашу сумму в руб.(max 250)"), this);
    auto* field = new QLineEdit(QStringLiteral("100"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addWidget(prompt);
    column->addWidget(field);
    column->addLayout(buttons);
    // The preset amount is selected and focused, so typing replaces it at once.
    field->selectAll();
    field->setFocus();
}
