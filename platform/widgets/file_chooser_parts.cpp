/*
 * Searches a dialog's widget tree for parts recognised by a signal, a type name or a neighbour.
 * Each lookup gathers the tree afresh, so it sees the dialog as it is at that moment, and returns
 * a pointer without adding a reference.
 */
#include "widgets/file_chooser_parts.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Lists a widget before its children, so FindPart prefers an outer match to one nested inside it.
void CollectWidgets(GtkWidget* widget, std::vector<GtkWidget*>& widgets) {
  widgets.push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) CollectWidgets(GTK_WIDGET(child->data), widgets);
  g_list_free(children);
}

GtkWidget* FindPart(GtkWidget* dialog, const std::function<bool(GtkWidget*)>& matches) {
  std::vector<GtkWidget*> widgets;
  CollectWidgets(dialog, widgets);
  const auto found = std::find_if(widgets.begin(), widgets.end(), matches);
  return found == widgets.end() ? nullptr : *found;
}

GtkWidget* FindPartOfType(GtkWidget* dialog, const char* typeName) {
  // Gives 0 while no type of that name is registered, and then no widget matches.
  const GType type = g_type_from_name(typeName);
  return FindPart(dialog, [&](GtkWidget* widget) { return G_TYPE_CHECK_INSTANCE_TYPE(widget, type); });
}

}  // namespace

GtkWidget* LocationBindingTarget(GtkWidget* dialog) {
  return FindPart(dialog, [](GtkWidget* widget) { return g_signal_lookup("location-popup", G_OBJECT_TYPE(widget)) != 0; });
}

GtkEntry* LocationField(GtkWidget* dialog) {
  GtkWidget* field = FindPartOfType(dialog, "GtkFileChooserEntry");
  return field ? GTK_ENTRY(field) : nullptr;
}

GtkToggleButton* LocationButton(GtkWidget* dialog) {
  GtkWidget* pathBar = FindPartOfType(dialog, "GtkPathBar");
  if (!pathBar) return nullptr;
  GList* siblings = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(pathBar)));
  GtkToggleButton* button = nullptr;
  // Stops at the first toggle button among the path bar's siblings.
  for (GList* sibling = siblings; sibling && !button; sibling = sibling->next) {
    if (GTK_IS_TOGGLE_BUTTON(sibling->data)) button = GTK_TOGGLE_BUTTON(sibling->data);
  }
  g_list_free(siblings);
  return button;
}
