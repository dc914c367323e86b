#pragma once

#include "tform.h"

#include <QString>

#include <exception>
#include <memory>
#include <string_view>

class EndSignals;

// The application object: it gives the run its title and look, creates the program's one form,
// the main window, shows it, runs the message loop until that window closes and shows the
// failures that escape the handlers.
class TApplication {
public:
    // `executablePath` is the program's file as the system reports it; it gives the title.
    explicit TApplication(std::string_view executablePath);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The start-up's third step: the main block asks the application to initialise before it
    // creates the main window. The platform's initialisation hook is empty in this program, so
    // the step changes nothing; it stays so that the main block runs the start-up's steps as
    // they are, in order.
    void Initialize() {}

    // Makes the main window, a form of class Form, from its description, stores it in
    // `reference` and raises its creation event. Not shown yet; closing it ends the run. The
    // program has one form: a second call is a fault of the program and stops it.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        if (mainForm_ != nullptr)
            secondForm();
        auto form = std::make_unique<Form>();
        reference = form.get();
        reference->DoCreate();
        mainForm_ = std::move(form);
        mainForm_->OnClosed = [this] { Terminate(); };
    }

    // Shows the main window and runs the message loop until Terminate; returns the exit status.
    int Run();

    // Shows the main window as the loop would when it starts.
    void ShowMainForm();

    // Asks the message loop to end. Nothing can refuse it.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // SIGTERM, SIGINT and SIGHUP take this road: an open prompt or box is dismissed, the main
    // window closes (or, before it is shown, is never shown) and the run ends with status 0.
    void EndBySignal();

    // The failure display: the failure's message (with a full stop where it ends in a letter,
    // a digit and the like) in a modal box captioned with the title, an error icon and OK.
    void ShowException(const std::exception& failure);

    QString Title() const { return title_; }
    TForm* MainForm() const { return mainForm_.get(); }

private:
    [[noreturn]] static void secondForm();

    QString title_;
    std::unique_ptr<TForm> mainForm_;
    bool terminated_ = false;
    std::unique_ptr<EndSignals> endSignals_;
};

// The one application object of the run, while it exists.
extern TApplication* Application;
