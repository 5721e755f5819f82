#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "toolkit.h"

// Runs answer on each visible top-level window of the given type once it
// appears (a dialog run by the code under test), while that code blocks.
// Stops watching at the end of the scope.
class WhenWindowAppears {
 public:
  WhenWindowAppears(GType type, std::function<void(GtkWindow*)> answer);
  ~WhenWindowAppears();
  WhenWindowAppears(const WhenWindowAppears&) = delete;
  WhenWindowAppears& operator=(const WhenWindowAppears&) = delete;

 private:
  guint source_;
};

// Lets the toolkit draw and handle everything pending.
void SettleEvents();

// Handles events until the Open dialog that shows has loaded its folder,
// and what follows from that; false if it has not in seconds.
bool SettleFolder();

// Handles events as they come for a while.
void RunEventsFor(std::chrono::milliseconds duration);

// Destroys the window's X window from a connection of its own, as another
// X client can behind the program's back.
void DestroyFromAnotherClient(GtkWidget* window);

// Takes the warnings of one log domain that contain text, which a test brings
// about on purpose, off the log for the scope and counts them; any other
// passes as ever.
class ExpectedWarning {
 public:
  ExpectedWarning(const char* domain, std::string text);
  ~ExpectedWarning();
  ExpectedWarning(const ExpectedWarning&) = delete;
  ExpectedWarning& operator=(const ExpectedWarning&) = delete;

  int Count() const { return count_; }

 private:
  static void Take(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self);

  std::string domain_;
  std::string text_;
  guint handler_;
  int count_ = 0;
};

// Texts of the labels inside widget, in widget order.
std::vector<std::string> LabelsIn(GtkWidget* widget);
