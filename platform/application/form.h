#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "errors/exception.h"
#include "gobject_ptr.h"
#include "toolkit.h"

using TObject = GObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<std::string>& FileNames)>;
using TEventHandler = std::variant<TNotifyEvent, TDropFilesEvent>;

class FormScale;
class SettingsWatch;

// A form class whose layout description is missing from the program.
class EResNotFound : public Exception {
  using Exception::Exception;
};

// A layout description that does not fit its form class.
class EFormError : public Exception {
  using Exception::Exception;
};

// A window built from the layout description stored as the resource named
// after its class in capitals ("TForm1" -> "/TFORM1"). The description names
// handlers; the form class lists them under those names: a TNotifyEvent for a
// signal with no arguments, a TDropFilesEvent for "drop-files". A handler is
// not called while another window's grab shadows its control, as a modal
// dialog's does, and no control takes the focus then. The window is laid out
// anew whenever the desktop's resolution, font, theme or icons change, or the
// screen's size or monitors, under a dialog too. A form owns its window and, through it, every control.
class TForm {
 public:
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  virtual ~TForm();

  GtkWindow* Window() const { return window_; }
  void Show();

 protected:
  TForm(std::string_view className, std::map<std::string, TEventHandler> handlers);

  // The control the description calls name; it must be of the C++ type given.
  template <class Control>
  Control* FindComponent(const char* name) const {
    return reinterpret_cast<Control*>(FindObject(name, Control::Type()));
  }

 private:
  GObject* FindObject(const char* name, GType type) const;
  void BindHandlers(const std::string& resourceName);
  void ApplyTabOrder();
  void FollowSettings();

  std::map<std::string, TEventHandler> handlers_;
  GObjectPtr<GtkBuilder> builder_;
  GtkWindow* window_ = nullptr;
  std::unique_ptr<FormScale> scale_;
  std::unique_ptr<SettingsWatch> settingsWatch_;
};
