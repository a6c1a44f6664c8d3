#pragma once

#include <string>
#include <vector>

#include "context/shell.h"
#include "frame/startup/setup_app.h"

namespace torlu {

// A second launch handed over its arguments (and working folder, which plays no part): the
// deep-link task gets the list, and `main`, when it exists, comes to the front. Window failures
// are dropped. Runs on the UI thread.
void second_instance_handler(Shell& shell, const std::vector<std::string>& arguments,
                             const DeepLinkLauncher& launch_deep_link);

}  // namespace torlu
