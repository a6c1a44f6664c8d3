#pragma once

#include <string>
#include <vector>

namespace torlu::platform {

// The arguments after the program's name, as UTF-8. Windows hands `main` its arguments in the
// ANSI code page, which has no form for most of the world's letters, so there they are read
// again from the UTF-16 command line (an unpaired surrogate becomes U+FFFD). POSIX arguments
// are bytes and stay as they are.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace torlu::platform
