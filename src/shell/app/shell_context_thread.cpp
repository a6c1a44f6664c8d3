/*
 * Runs build_shell_context on a thread with a large stack and turns a failed thread start or a
 * caught exception into an error string.
 */
#include "shell/app/shell_context_thread.h"

#include <exception>
#include <optional>

#include "platform/big_stack_thread.h"
#include "shell/config/embedded_assets.h"

namespace torlu::shell {

std::expected<ShellContext, std::string> build_shell_context_on_own_thread() {
    // 8 * 1024 * 1024 = 8,388,608 bytes, the 8MiB named in the error text.
    constexpr std::size_t kStackBytes = 8 * 1024 * 1024;
    // Filled by the lambda on the other thread; optional because ShellContext is only constructed
    // there.
    std::optional<ShellContext> context;
    try {
        const auto ran = platform::run_on_thread_with_stack(
            kStackBytes, [&] { context.emplace(build_shell_context(embedded_web_assets())); });
        if (!ran) {
            return std::unexpected(std::string("unable to create thread with 8MiB stack"));
        }
    } catch (const std::exception& error) {
        return std::unexpected(std::string("failed to create the generated shell context: ") +
                               error.what());
    }
    return std::move(*context);
}

}  // namespace torlu::shell
