#include "failure_catcher.h"

#include "window/Unit1.h"

#include <QAbstractButton>
#include <QApplication>

FailureCatcher::FailureCatcher()
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &FailureCatcher::answer);
    timer_.start();
}

void FailureCatcher::answer()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible())
        return;
    const bool blocked = chis != nullptr && chis->isVisible() && QApplication::activeModalWidget() != chis;
    seen_.push_back({box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size()),
                     box->textFormat(), blocked});
    box->button(QMessageBox::Ok)->click();
}
