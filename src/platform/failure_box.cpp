#include "failure_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

void showFailureBox(const QString& caption, const QString& text)
{
    const QPointer<QWidget> wasActive = QApplication::activeWindow();
    {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, wasActive);
        box.setObjectName(QStringLiteral("FailureBox"));
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }
    // The window that was active before the box gets the activation, and with it its focus, back;
    // window managers differ in whether they do this themselves.
    if (wasActive && wasActive->isVisible())
        wasActive->activateWindow();
}
