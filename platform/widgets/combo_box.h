#pragma once

#include "toolkit.h"

// A read-only drop-down list of texts, "TComboBox" in layout descriptions.
// Its "item-index" and "text" may be given before the <items> they refer to;
// they take effect once the description is read. While another window's grab
// shadows it (a modal dialog is up), its list does not open and its item does
// not change, however that is asked for.
struct TComboBox {
  GtkComboBoxText parent;
  int tabOrder;
  int itemHeight;
  int pendingItemIndex;
  int takenIndex;

  static GType Type();

  // The selected item, -1 for none.
  int ItemIndex() const;
};

struct TComboBoxClass {
  GtkComboBoxTextClass parent;
};

// Only the read-only list: GTK fixes whether a combo box has an entry when it
// is created.
enum TComboBoxStyle { csDropDownList };
