#include "tapplication.h"

#include "core/application_title.h"
#include "core/failure_text.h"
#include "font_substitutes.h"
#include "platform/controls/accessible_controls.h"
#include "platform/controls/classic_style.h"
#include "platform/desktop/end_signals.h"
#include "platform/dialogs/failure_box.h"
#include "sysutils.h"
#ifdef Q_OS_WIN
#include "platform/desktop/windows_frame.h"
#endif

#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>

TApplication* Application = nullptr;

namespace {

// One look on every desktop: the classic style with its own fixed palette, so that a dark or
// coloured desktop theme changes none of the window's colours.
// A form is a window to a screen reader; Qt would call a plain top-level widget a "client".
QAccessibleInterface* formAccessible(const QString&, QObject* object)
{
    if (auto* form = dynamic_cast<TForm*>(object))
        return WindowAccessible(form, QAccessible::Window);
    return nullptr;
}

// The default font of the dialogs and of every widget without a font of its own: 8 points of the
// classic sans serif face (11 pixels at 96 dots per inch), the window's own font, whatever the
// desktop's font is. The prompt and the failure box then read like the window, and the one face
// at one size is loaded once.
constexpr FontDescription kDefaultFont{"MS Sans Serif", 11, false, clBlack};
constexpr int kDesignDotsPerInch = 96;

void useFixedLook()
{
    if (QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"))) {
        auto* style = new ClassicStyle(windows);
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
    QApplication::setFont(FontAtScreenResolution(kDefaultFont, kDesignDotsPerInch));
}

// Unicode's lower case of every character, as Qt has it.
std::string lowerCase(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toLower().toStdString();
}

} // namespace

TApplication::TApplication(std::string_view executablePath)
    : title_(QString::fromStdString(tolmi::applicationTitle(executablePath, lowerCase)))
{
    Application = this;
    SetFailureHandler([this](const std::exception& failure) { ShowException(failure); });
    QCoreApplication::setApplicationName(title_);
    // The run ends by closing the main window, never because a failure box was the last
    // window to close.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    useFixedLook();
#ifdef Q_OS_WIN
    // A Windows task-bar button bears its window's text: an entry of its own bears the title.
    UseTaskBarEntry(title_);
#endif
    endSignals_ = std::make_unique<EndSignals>([this] { EndBySignal(); });
    static const bool formsAreWindows = (QAccessible::installFactory(formAccessible), true);
    (void)formsAreWindows;
    InstallControlAccessibility();
}

TApplication::~TApplication()
{
    mainForm_.reset();
    if (Application == this) {
        SetFailureHandler({});
        Application = nullptr;
    }
}

void TApplication::secondForm()
{
    std::fprintf(stderr, "tolmi: the program has one form; a second was asked for\n");
    std::abort();
}

int TApplication::Run()
{
    // A run ended by a signal while the window was being created never shows it.
    if (terminated_)
        return 0;
    ShowMainForm();
    if (terminated_)
        return 0;
    return QApplication::exec();
}

void TApplication::ShowMainForm()
{
    if (!mainForm_)
        return;
    // A task bar or window list that names windows by their icon names shows the title.
    mainForm_->setWindowIconText(title_);
    mainForm_->show();
}

void TApplication::EndBySignal()
{
    // The prompt or box that is up is dismissed as its Cancel or OK would, then the close road.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible())
            dialog->reject();
    }
    if (mainForm_ != nullptr && mainForm_->isVisible())
        mainForm_->Close();
    else
        Terminate();
}

void TApplication::Terminate()
{
    terminated_ = true;
    QCoreApplication::quit();
}

void TApplication::ShowException(const std::exception& failure)
{
    const auto* ours = dynamic_cast<const Exception*>(&failure);
    QString text = ours != nullptr ? ours->Message() : QString::fromUtf8(failure.what());
    if (!text.isEmpty() && tolmi::wantsFullStop(text.back().unicode()))
        text += u'.';
    // The box belongs to the main window once that is shown, active or not (on Wayland the game
    // may hold no activation when a handler fails); before, to whatever window is active.
    QWidget* owner = mainForm_ != nullptr && mainForm_->isVisible() ? mainForm_.get() : nullptr;
    ShowFailureBox(title_, text, owner);
}
