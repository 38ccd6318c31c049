#pragma once

// Tells the desktop which application the windows belong to: the desktop entry's name (which
// Wayland compositors use to find the entry and its icon) and the window icon, bundled so
// the window has it even when the client runs from a build folder.
void installAppIdentity();
