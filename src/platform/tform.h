#pragma once

#include "form_description.h"
#include "platform/controls/events.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string_view>
#include <vector>

// The control as the kind of the member that holds it; a kind that does not match the description
// is a fault of the program and stops it.
[[noreturn]] void WrongControlKind(const QWidget& control);

template <class Control>
Control* ControlOfKind(QWidget& control)
{
    auto* typed = dynamic_cast<Control*>(&control);
    if (typed == nullptr)
        WrongControlKind(control);
    return typed;
}

// A window built from its description. The constructor makes the window and every control with
// its stored settings, names each control after the description, sets the tab order and scales
// the layout to the screen's text height; the icon and the controls' own fonts follow when Qt
// first polishes the window, just before it is shown. The creation event runs later, once the
// derived window is complete (DoCreate). With AutoSize the client area is exactly the box of the
// visible controls, whatever the frame is dragged or asked to become; where the window draws its
// own frame (title_bar.h), the client area is its contentsRect(). The window opens at its designed
// place, moved just enough to fit the screen's available area where it would not fit there.
class TForm : public QWidget {
public:
    explicit TForm(const FormDescription& description);

    // Closes the window; nothing refuses it. OnClosed then tells whoever owns the window.
    void Close() { close(); }

    // Raises the creation event under the failure display.
    void DoCreate();

    TNotifyEvent OnCreate;

    // Called each time the window has closed: the application ends the run when its main form
    // closes.
    std::function<void()> OnClosed;

    // The control named `name` in the description, of the kind the caller expects. A name or
    // kind that does not match the description is a fault of the program and stops it.
    template <class Control>
    Control* FindControl(std::string_view name) const
    {
        auto* control = dynamic_cast<Control*>(controlNamed(name));
        if (control == nullptr)
            missingControl(name);
        return control;
    }

    const FormDescription& Description() const { return description_; }

    // Measured text height divided by the layout's reference height: 1 on a standard screen.
    double ScaleRatio() const { return scale_; }

protected:
    // Stores each control in the derived window's member that the description names and binds
    // the description's handlers to its methods. Called by the derived window's constructor,
    // once its members exist.
    void BindDescription();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placed {
        QWidget* widget;
        const ControlDescription* description;
        QRect designed; // after scaling; the reference for anchors
    };

    QWidget* controlNamed(std::string_view name) const;
    QWidget* controlBoundTo(MemberBinding member) const;
    [[noreturn]] static void missingControl(std::string_view name);
    double measureScale() const;
    void applyTabOrder();
    void applyLook();
    void fitClientArea();
    void applyAnchors();
    QPoint clientPlaceFor(const QMargins& frame) const;

    const FormDescription& description_;
    double scale_ = 1.0;
    QSize designClient_;
    std::vector<Placed> controls_;
    bool fitting_ = false;
    bool lookApplied_ = false;
};
