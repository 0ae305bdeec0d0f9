#pragma once

// Installs into the hardware output manager the "New device detected"
// question as a non-modal message dialog on the main window, and the "Type
// in your password" dialog asked when a device refuses to open without
// one. Run on the GUI thread once the program has its application object.
void installDevicePrompts();
