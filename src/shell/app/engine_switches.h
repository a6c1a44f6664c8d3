#pragma once

namespace torlu::shell {

// Adds the program's own Chromium switches to those the web engine reads from its environment
// when it starts; call before the application object exists. The program's arguments never
// reach the engine. `quiet` keeps the engine's own log (its errors included) off the terminal,
// unless the user's switches set its level.
void add_engine_switches(bool quiet);

}  // namespace torlu::shell
