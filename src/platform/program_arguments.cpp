/*
 * Builds the refusal for an argument that is not Unicode, for example "argument 2 cannot be read:
 * it holds …, which is no Unicode text".
 */
#include "platform/program_arguments.h"

namespace torlu::platform {

std::string unreadable_argument_text(int index, std::string_view what_it_holds) {
    return "argument " + std::to_string(index) + " cannot be read: it holds " +
           std::string(what_it_holds) + ", which is no Unicode text";
}

}  // namespace torlu::platform
