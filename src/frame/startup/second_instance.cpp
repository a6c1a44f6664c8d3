#include "frame/startup/second_instance.h"

namespace torlu {

void second_instance_handler(Shell& shell, const std::vector<std::string>& arguments,
                             const DeepLinkLauncher& launch_deep_link) {
    launch_deep_link(arguments, "single_instance");
    ShellWindow* main = shell.window("main");
    if (main == nullptr) {
        return;
    }
    (void)main->unminimize();
    (void)main->show();
    (void)main->set_focus();
}

}  // namespace torlu
