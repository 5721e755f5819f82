// Acts as a screen reader in tests: finds the application of the name and
// process id given first on the accessibility bus and presses, one after
// another, the push buttons named by the other arguments, through their first
// action as AT-SPI clients do. Prints "pressed NAME" for each press; ends with
// status 1 as soon as the application or a button is not found in 10 seconds.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Accessibles appear on the bus a moment after their windows.
AtspiAccessible* Poll(const std::function<AtspiAccessible*()>& find) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  AtspiAccessible* found = nullptr;
  while (!(found = find()) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
  return found;
}

bool Named(AtspiAccessible* accessible, const char* name) {
  gchar* own = atspi_accessible_get_name(accessible, nullptr);
  const bool same = own && std::strcmp(own, name) == 0;
  g_free(own);
  return same;
}

// The process id tells the application from one of the same name that has
// just ended and may still be listed.
AtspiAccessible* FindApplication(const char* name, guint pid) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  AtspiAccessible* found = nullptr;
  const int count = atspi_accessible_get_child_count(desktop, nullptr);
  for (int i = 0; i < count && !found; ++i) {
    AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (application && Named(application, name) && atspi_accessible_get_process_id(application, nullptr) == pid) {
      found = application;
    } else if (application) {
      g_object_unref(application);
    }
  }
  g_object_unref(desktop);
  return found;
}

// The first showing push button of that name below root. The rows of lists
// and tables hold no buttons and are many, so they are not searched.
AtspiAccessible* FindButton(AtspiAccessible* root, const char* name) {
  const AtspiRole role = atspi_accessible_get_role(root, nullptr);
  if (role == ATSPI_ROLE_TABLE || role == ATSPI_ROLE_TREE_TABLE || role == ATSPI_ROLE_LIST) return nullptr;
  if (role == ATSPI_ROLE_PUSH_BUTTON && Named(root, name)) {
    AtspiStateSet* states = atspi_accessible_get_state_set(root);
    const bool showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    g_object_unref(states);
    if (showing) return static_cast<AtspiAccessible*>(g_object_ref(root));
  }
  AtspiAccessible* found = nullptr;
  const int count = atspi_accessible_get_child_count(root, nullptr);
  for (int i = 0; i < count && !found; ++i) {
    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, nullptr)) {
      found = FindButton(child, name);
      g_object_unref(child);
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || atspi_init() < 0) return 2;
  const guint pid = std::strtoul(argv[2], nullptr, 10);
  AtspiAccessible* application = Poll([&] { return FindApplication(argv[1], pid); });
  if (!application) {
    std::printf("no application %s of process %s\n", argv[1], argv[2]);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    AtspiAccessible* button = Poll([&] { return FindButton(application, argv[i]); });
    AtspiAction* action = button ? atspi_accessible_get_action_iface(button) : nullptr;
    if (!action || !atspi_action_do_action(action, 0, nullptr)) {
      std::printf("cannot press %s\n", argv[i]);
      return 1;
    }
    std::printf("pressed %s\n", argv[i]);
    std::fflush(stdout);
    g_object_unref(action);
    g_object_unref(button);
  }
  g_object_unref(application);
  return 0;
}
