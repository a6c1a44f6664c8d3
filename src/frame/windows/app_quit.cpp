/*
 * Sets the shutting-down flag, then asks the shell to exit with code 0.
 */
#include "frame/windows/app_quit.h"

namespace torlu {

void quit_app(Context& context) {
    // Set before exit, so window steps posted for later see it and skip their work.
    context.state.shutting_down = true;
    context.shell.exit(0);
}

}  // namespace torlu
