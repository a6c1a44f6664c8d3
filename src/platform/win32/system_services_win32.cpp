/*
 * Each factory here returns a new, caller-owned Windows implementation of a platform interface, so
 * callers depend only on the interfaces; the sealer factory ignores all three of its arguments.
 */
#include "platform/system_services.h"
#include "platform/win32/bcrypt_random_source.h"
#include "platform/win32/dpapi_sealer.h"
#include "platform/win32/shell_opener.h"
#include "platform/win32/toolhelp_process_probe.h"
#include "platform/win32/winhttp_client.h"

namespace torlu::platform {

std::unique_ptr<HttpClientFactory> make_system_http_client_factory(HttpLimits limits) {
    return std::make_unique<WinHttpClientFactory>(limits);
}

std::unique_ptr<RandomSource> make_system_random_source() {
    return std::make_unique<BcryptRandomSource>();
}

// DPAPI answers without waiting on anything: nothing to give up.
std::unique_ptr<Sealer> make_user_sealer(const Environment&, RandomSource&,
                                         const std::atomic<bool>*) {
    return std::make_unique<DpapiSealer>();
}

std::unique_ptr<ProcessProbe> make_system_process_probe() {
    return std::make_unique<ToolhelpProcessProbe>();
}

std::unique_ptr<Opener> make_system_opener() {
    return std::make_unique<ShellOpener>();
}

// Worded as the shell opener words the system's no-associated-program error, so it reads like that
// opener's own failures.
std::string system_opener_refusal_text() {
    return ShellOpener::error_text(ERROR_NO_ASSOCIATION);
}

}  // namespace torlu::platform
