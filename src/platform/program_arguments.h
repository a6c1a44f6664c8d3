#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace torlu::platform {

// The arguments after the program's name, as UTF-8. Windows hands `main` its arguments in the
// ANSI code page, which has no form for most of the world's letters, so there they are read
// again from the UTF-16 command line; an argument with an unpaired surrogate has no UTF-8 form
// and is refused with the reason, never changed to U+FFFD behind the user's back (the JSON
// reader refuses ill-formed UTF-8 the same way). POSIX arguments are bytes, taken as they are
// when they are UTF-8 and refused the same way when they are not.
std::expected<std::vector<std::string>, std::string> program_arguments(int argc, char** argv);

// The refusal of argument `index` (from 1) for what it holds that has no Unicode form.
std::string unreadable_argument_text(int index, std::string_view what_it_holds);

}  // namespace torlu::platform
