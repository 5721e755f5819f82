#pragma once

// Whether every Open dialog that shows has loaded the folder it last changed
// to; false before its first folder is in. The chooser finds the folder it
// changes to and lists it in steps, each in a later turn of the main loop or
// on a thread of its own, and picks its selection once the last step is in;
// a test that looks earlier sees a moment of the load, not its end. A dialog
// on its recently-used list loads no folder: ask only of one that does.
bool FolderLoaded();

// Starts watching; idempotent. Needs the toolkit initialised, and must come
// before the dialogs it is to see.
void WatchFolderLoads();
