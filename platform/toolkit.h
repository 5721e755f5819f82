#pragma once

// GTK 2's headers still use GLib types that GLib has since deprecated. Silence
// what those headers raise, and nothing in our own code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <gtk/gtk.h>
#pragma GCC diagnostic pop
