// Acts as a screen reader in tests: finds the application of the name and
// process id given first on the accessibility bus and carries out the other
// arguments one after another, through the interfaces AT-SPI clients use:
//   NAME                         presses the showing push button NAME (its first action)
//   act:NAME                     does the first action of NAME, showing or not
//                                (a combo box's "press", a menu item's "click")
//   focus:NAME                   gives NAME the focus (component)
//   select:NAME:INDEX            selects the child INDEX of NAME (selection)
//   set-text:NAME:TEXT           and the other editable-text calls on NAME:
//   insert-text:NAME:POSITION:TEXT, delete-text:NAME:START:END,
//   cut-text:NAME:START:END, copy-text:NAME:START:END, paste-text:NAME:POSITION
// Prints "pressed NAME" for a button, "did COMMAND" for the others; ends with
// status 1 as soon as the application or an accessible is not found in 10
// seconds, or a call fails.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

using Fits = std::function<bool(AtspiAccessible*)>;

// The first accessible of that name below root that fits. The rows of lists
// and tables are many and none is looked for, so they are not searched.
AtspiAccessible* Find(AtspiAccessible* root, const char* name, const Fits& fits) {
  const AtspiRole role = atspi_accessible_get_role(root, nullptr);
  if (role == ATSPI_ROLE_TABLE || role == ATSPI_ROLE_TREE_TABLE || role == ATSPI_ROLE_LIST) return nullptr;
  if (Named(root, name) && fits(root)) return static_cast<AtspiAccessible*>(g_object_ref(root));
  AtspiAccessible* found = nullptr;
  const int count = atspi_accessible_get_child_count(root, nullptr);
  for (int i = 0; i < count && !found; ++i) {
    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, nullptr)) {
      found = Find(child, name, fits);
      g_object_unref(child);
    }
  }
  return found;
}

bool ShowingButton(AtspiAccessible* accessible) {
  if (atspi_accessible_get_role(accessible, nullptr) != ATSPI_ROLE_PUSH_BUTTON) return false;
  AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
  const bool showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
  g_object_unref(states);
  return showing;
}

// Calls act on the interface that get gives of the first accessible of that
// name that has it.
template <class Interface>
bool With(AtspiAccessible* application, const std::string& name, Interface* (*get)(AtspiAccessible*),
          const std::function<bool(Interface*)>& act) {
  const Fits has = [&](AtspiAccessible* accessible) {
    Interface* found = get(accessible);
    if (found) g_object_unref(found);
    return found != nullptr;
  };
  AtspiAccessible* accessible = Poll([&] { return Find(application, name.c_str(), has); });
  if (!accessible) return false;
  Interface* interface = get(accessible);
  const bool done = act(interface);
  g_object_unref(interface);
  g_object_unref(accessible);
  return done;
}

using Arguments = std::vector<std::string>;

using Run = std::function<bool(AtspiAccessible* application, const std::string& name, const Arguments&)>;

// A command other than a button's press: its verb, how many arguments follow
// the accessible's name (the last one takes the rest, colons and all), and
// what it does.
struct Verb {
  const char* name;
  size_t arguments;
  Run run;
};

bool Edit(AtspiAccessible* application, const std::string& name,
          const std::function<bool(AtspiEditableText*)>& act) {
  return With<AtspiEditableText>(application, name, atspi_accessible_get_editable_text_iface, act);
}

int Number(const std::string& text) { return std::atoi(text.c_str()); }

// An editable-text call on the range of characters the two arguments give.
Run OnRange(gboolean (*call)(AtspiEditableText*, gint, gint, GError**)) {
  return [call](AtspiAccessible* app, const std::string& name, const Arguments& a) {
    return Edit(app, name, [&](AtspiEditableText* e) { return call(e, Number(a[0]), Number(a[1]), nullptr); });
  };
}

const Verb kVerbs[] = {
    {"act", 0,
     [](AtspiAccessible* app, const std::string& name, const Arguments&) {
       return With<AtspiAction>(app, name, atspi_accessible_get_action_iface,
                                [](AtspiAction* action) { return atspi_action_do_action(action, 0, nullptr); });
     }},
    {"focus", 0,
     [](AtspiAccessible* app, const std::string& name, const Arguments&) {
       return With<AtspiComponent>(app, name, atspi_accessible_get_component_iface, [](AtspiComponent* component) {
         return atspi_component_grab_focus(component, nullptr);
       });
     }},
    {"select", 1,
     [](AtspiAccessible* app, const std::string& name, const Arguments& a) {
       return With<AtspiSelection>(app, name, atspi_accessible_get_selection_iface, [&](AtspiSelection* selection) {
         return atspi_selection_select_child(selection, Number(a[0]), nullptr);
       });
     }},
    {"set-text", 1,
     [](AtspiAccessible* app, const std::string& name, const Arguments& a) {
       return Edit(app, name, [&](AtspiEditableText* e) {
         return atspi_editable_text_set_text_contents(e, a[0].c_str(), nullptr);
       });
     }},
    {"insert-text", 2,
     [](AtspiAccessible* app, const std::string& name, const Arguments& a) {
       return Edit(app, name, [&](AtspiEditableText* e) {
         return atspi_editable_text_insert_text(e, Number(a[0]), a[1].c_str(), a[1].size(), nullptr);
       });
     }},
    {"delete-text", 2, OnRange(atspi_editable_text_delete_text)},
    {"cut-text", 2, OnRange(atspi_editable_text_cut_text)},
    {"copy-text", 2, OnRange(atspi_editable_text_copy_text)},
    {"paste-text", 1,
     [](AtspiAccessible* app, const std::string& name, const Arguments& a) {
       return Edit(app, name,
                   [&](AtspiEditableText* e) { return atspi_editable_text_paste_text(e, Number(a[0]), nullptr); });
     }},
};

// The verb command starts with, if any.
const Verb* VerbOf(const std::string& command) {
  for (const Verb& verb : kVerbs) {
    if (command.starts_with(std::string(verb.name) + ":")) return &verb;
  }
  return nullptr;
}

// Carries out a command of verb: "VERB:NAME:ARGUMENT...".
bool Do(AtspiAccessible* application, const Verb& verb, const std::string& command) {
  Arguments fields;
  size_t from = std::strlen(verb.name) + 1;
  while (fields.size() < verb.arguments) {
    const size_t colon = command.find(':', from);
    if (colon == std::string::npos) return false;
    fields.push_back(command.substr(from, colon - from));
    from = colon + 1;
  }
  fields.push_back(command.substr(from));
  // fields: the name, then the arguments but the last, then the rest.
  const std::string name = fields.front();
  Arguments arguments(fields.begin() + 1, fields.end());
  return verb.run(application, name, arguments);
}

bool Press(AtspiAccessible* application, const std::string& name) {
  AtspiAccessible* button = Poll([&] { return Find(application, name.c_str(), ShowingButton); });
  AtspiAction* action = button ? atspi_accessible_get_action_iface(button) : nullptr;
  const bool pressed = action && atspi_action_do_action(action, 0, nullptr);
  if (action) g_object_unref(action);
  if (button) g_object_unref(button);
  return pressed;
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
    const Verb* verb = VerbOf(argv[i]);
    const bool press = !verb;
    if (press ? !Press(application, argv[i]) : !Do(application, *verb, argv[i])) {
      std::printf(press ? "cannot press %s\n" : "cannot do %s\n", argv[i]);
      return 1;
    }
    std::printf(press ? "pressed %s\n" : "did %s\n", argv[i]);
    std::fflush(stdout);
  }
  g_object_unref(application);
  return 0;
}
