#include "errors/unhandled_error.h"

#include <cstdio>

#include "gobject_ptr.h"
#include "screen/on_monitor.h"

std::string ErrorDialogText(std::string message) {
  if (!message.empty() && message.back() != '.') message += '.';
  return message + "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
}

std::string EscapeControlCharacters(std::string_view message) {
  std::string line;
  for (const char c : message) {
    switch (c) {
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      case '\t': line += "\\t"; break;
      case '\\': line += "\\\\"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char escape[5];
          std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
          line += escape;
        } else {
          line += c;
        }
    }
  }
  return line;
}

std::string ApplicationTitleFromPath(std::string_view executable) {
  const auto slash = executable.rfind('/');
  std::string_view name = slash == std::string_view::npos ? executable : executable.substr(slash + 1);
  // A leading dot marks a hidden file, not an extension.
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

namespace {

// A file name can be one word wider than the screen; a label wraps only
// between words unless told otherwise. Where it breaks a word, Pango adds a
// hyphen, which would show a path with a character that is not in it.
void WrapLongWords(GtkMessageDialog* dialog) {
  PangoAttrList* noHyphens = pango_attr_list_new();
  pango_attr_list_insert(noHyphens, pango_attr_insert_hyphens_new(FALSE));
  GList* labels = gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(dialog)));
  for (GList* label = labels; label; label = label->next) {
    if (!GTK_IS_LABEL(label->data)) continue;
    gtk_label_set_line_wrap_mode(GTK_LABEL(label->data), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_attributes(GTK_LABEL(label->data), noHyphens);
  }
  g_list_free(labels);
  pango_attr_list_unref(noHyphens);
}

}  // namespace

bool RunErrorDialog(GtkWindow* parent, const std::string& title, const std::string& text) {
  // Messages carry file names, which need not be UTF-8; GTK shows only UTF-8.
  GCharPtr shown(g_utf8_make_valid(text.c_str(), -1));
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK_CANCEL, "%s", shown.get());
  WrapLongWords(GTK_MESSAGE_DIALOG(dialog));
  GCharPtr shownTitle(g_utf8_make_valid(title.c_str(), -1));
  gtk_window_set_title(GTK_WINDOW(dialog), shownTitle.get());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  KeepOnMonitorAsScreenChanges(GTK_WINDOW(dialog));
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_OK;
}
