#pragma once

// Installs the two dialogs of the missing-profile question into the core
// hub: a warning naming the file, then a file dialog in the profile library
// that picks the replacement (cancelled: none). Run on the GUI thread once
// the program has its application object.
void installMissingProfileDialogs();
