// The main block: the run from start to end, in the order the game's platform keeps.

#include "platform/desktop/platform_start.h"
#include "platform/tapplication.h"
#include "window/Unit1.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <utility>

int main(int argc, char** argv)
{
    // 1. The platform initialises: the window system, the application object and its title.
    //    The program reads no command line of its own; Qt sees argv as it does for every program.
    auto windowSystem = StartWindowSystem(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLMI_APP_ID));
    int status = 0;
    {
        TApplication application(QCoreApplication::applicationFilePath().toStdString());

        // 2. The window's module initialises: the random source is seeded from the time of day.
        InitializeUnit1();

        // 3. The application initialises: its hook is empty in this program.
        // 4. and 5. Create the main window (its creation handler opens the game), then show it
        //    and run the message loop until the main window is closed.
        Application->Initialize();
        Application->CreateForm(chis);
        status = Application->Run();
    } // 6. The application destroys the main window with its controls.
    return EndWindowSystem(std::move(windowSystem), status);
}
