#pragma once

namespace torlu::shell {

// The program: start-up, then the desktop shell's event loop until the application exits.
// Answers the process exit code.
int run_app(int argc, char** argv);

}  // namespace torlu::shell
