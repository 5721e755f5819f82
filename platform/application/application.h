#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "application/form.h"
#include "settings/xft_dpi_watch.h"

// The one application object: brings up the toolkit, owns the forms, runs the
// event loop and is the single place where an action's error is caught.
class TApplication {
 public:
  TApplication() = default;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // The name desktops know the program by: the class of its windows, which
  // docks match to its menu entry, and the name screen readers announce. Call
  // it before Initialize, so the toolkit's --name and --class options still
  // win. The title stays the executable's name.
  void SetName(const char* name);

  // Notes the signals ignored at start, keeps the program from being stopped
  // by a child's use of the terminal it shares, initialises the toolkit
  // (taking its options from the command line) and derives the title from the
  // executable's name.
  void Initialize(int& argc, char**& argv);

  // Builds a form from its description; the first one becomes the main form,
  // and closing it ends Run. A form that cannot be built is reported through
  // HandleException, after which the program cannot go on.
  template <class Form>
  void CreateForm(Form*& reference);

  // Shows the main form and runs the event loop until it closes, following
  // the font resolution the X resources give as they change. Every window
  // gets the icon, the main form as soon as it is drawn.
  void Run();
  void Terminate();

  // Diagnostic line, stack trace and the error dialog. Returns when the user
  // chooses to go on; ends the process with status 0 when they do not.
  void HandleException(std::exception_ptr error);

  const std::string& Title() const { return title_; }
  TForm* MainForm() const { return mainForm_; }

 private:
  void AddForm(std::unique_ptr<TForm> form);
  void FailedToCreateForm();
  // Every window's icon; set once, when the first window needs it.
  void SetIcon();

  std::unique_ptr<XftDpiWatch> xftDpiWatch_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* mainForm_ = nullptr;
  std::string title_;
  bool iconSet_ = false;
  bool handlingError_ = false;
  bool noMoreErrorMessages_ = false;
};

extern TApplication Application;

template <class Form>
void TApplication::CreateForm(Form*& reference) {
  try {
    auto form = std::make_unique<Form>();
    reference = form.get();
    AddForm(std::move(form));
  } catch (...) {
    reference = nullptr;
    HandleException(std::current_exception());
    FailedToCreateForm();
  }
}
