#pragma once

// Makes the pictures in a resource folder (PNG, one size each) the icon of
// every top-level window: those already realized and those to come.
void SetWindowIcon(const char* folder);
