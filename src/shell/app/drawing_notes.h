#pragma once

#include "platform/environment.h"

namespace torlu::shell {

// Where the application itself chose to draw without a GPU, Qt and the web engine still report
// at every start that OpenGL is missing, and the engine lists what it set up instead: some
// thirty lines a user reads as failures. Whether they are kept off the terminal: only then, and
// only while the user has not set Qt's logging rules (`QT_LOGGING_RULES`) themselves.
bool quiet_drawing_notes(const platform::Environment& env, bool drawn_in_software);

// Keeps those notes off the terminal; every other message is written as before. Call once,
// before the application object exists.
void hide_drawing_notes();

}  // namespace torlu::shell
