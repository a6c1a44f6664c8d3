#pragma once

namespace torlu::shell {

// Adds the program's own Chromium switches to those the web engine reads from its environment
// when it starts; call before the application object exists. The program's arguments never
// reach the engine.
void add_engine_switches();

}  // namespace torlu::shell
