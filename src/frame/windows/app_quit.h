#pragma once

#include "context/context.h"

namespace torlu {

// Ends the application with code 0 (the tray's "Quit TORLU", a stop signal, the main window's
// close). Quitting is said first: from then on the changes not yet started are dropped, every
// wait for another process's hold (a change's, a read's, an open's) gives up, and a worker's step
// on the UI thread fails at once, so the UI thread, which ends the workers next, never waits for
// one that waits for it. The shell then takes its windows and tray off the screen and ends.
void quit_app(Context& context);

}  // namespace torlu
