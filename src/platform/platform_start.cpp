#include "platform_start.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray firstComplaint;

// While the window system starts, Qt's warnings are kept back: if it fails, the first of them
// says why in the one line printed; if it starts, they were only noise about the environment.
void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (firstComplaint.isEmpty() && type != QtDebugMsg && type != QtInfoMsg)
        firstComplaint = message.toLocal8Bit();
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "tolmi: cannot open a window: %s\n",
                     (firstComplaint.isEmpty() ? message.toLocal8Bit() : firstComplaint).constData());
        std::_Exit(2);
    }
}

} // namespace

std::unique_ptr<QApplication> StartWindowSystem(int& argc, char** argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return application;
}
