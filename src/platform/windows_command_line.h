#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torlu::platform {

// One argument quoted so that CommandLineToArgvW (and the C run time) reads it back unchanged:
// empty or blank-holding arguments are quoted, quotes are escaped, and backslashes are doubled
// where they precede a quote.
std::string quote_windows_argument(std::string_view argument);

// The arguments joined into one command line, each quoted as above.
std::string windows_command_line(const std::vector<std::string>& arguments);

// The three `reg` runs (arguments after the program name) that register the URL scheme for the
// current user with `executable` as its handler.
std::vector<std::vector<std::string>> url_scheme_reg_arguments(std::string_view executable);

}  // namespace torlu::platform
