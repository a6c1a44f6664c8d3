/*
 * Gives the platform interfaces their POSIX implementations: HTTP through curl, randomness through
 * getrandom, processes through /proc and opening through xdg-open. The user's sealer joins a
 * Secret Service keyring to a fallback key file, and the keyring's lifetime is tied to the sealer
 * that uses it. Each factory returns a new object that the caller owns.
 */
#include "platform/posix/curl_http_client.h"
#include "platform/posix/getrandom_source.h"
#include "platform/posix/keyring_sealer.h"
#include "platform/posix/proc_process_probe.h"
#include "platform/posix/secret_service_keyring.h"
#include "platform/posix/xdg_opener.h"
#include "platform/system_services.h"

namespace torlu::platform {
namespace {

// The login keyring's key, or the fallback key file where no keyring answers.
class UserKeyringSealer final : public Sealer {
  public:
    UserKeyringSealer(const Environment& env, RandomSource& random,
                      const std::atomic<bool>* give_up)
        : keyring_(std::chrono::seconds(5), std::chrono::seconds(10), give_up),
          sealer_(keyring_, fallback_key_file(env), random) {}

    std::expected<std::string, SealError> seal(std::string_view plain) override {
        return sealer_.seal(plain);
    }
    std::expected<std::string, SealError> unseal(std::string_view sealed) override {
        return sealer_.unseal(sealed);
    }
    // Forwards to the keyring sealer instead of keeping the base default, which only wraps this
    // object, so the keyring sealer decides how keys are held.
    std::expected<std::unique_ptr<Sealer>, SealError> hold_keys() override {
        return sealer_.hold_keys();
    }

  private:
    // Declared before `sealer_` on purpose: members are built in declaration order, and `sealer_`
    // is handed this keyring in its initializer.
    SecretServiceKeyring keyring_;
    KeyringSealer sealer_;
};

}  // namespace

std::unique_ptr<HttpClientFactory> make_system_http_client_factory(HttpLimits limits) {
    return std::make_unique<CurlHttpClientFactory>(limits);
}

std::unique_ptr<RandomSource> make_system_random_source() {
    return std::make_unique<GetrandomSource>();
}

std::unique_ptr<Sealer> make_user_sealer(const Environment& env, RandomSource& random,
                                         const std::atomic<bool>* give_up) {
    return std::make_unique<UserKeyringSealer>(env, random, give_up);
}

std::unique_ptr<ProcessProbe> make_system_process_probe() {
    return std::make_unique<ProcProcessProbe>();
}

std::unique_ptr<Opener> make_system_opener() {
    return std::make_unique<XdgOpener>();
}

std::string system_opener_refusal_text() {
    // xdg-open's own status for an action that failed, such as no application for the type.
    constexpr int kActionFailed = 4;
    // Gives the same text `XdgOpener::open` returns for that exit, for example "xdg-open failed
    // with exit status 4", so callers can tell this refusal apart.
    return XdgOpener::exit_status_text(XdgOpener::kProgram, kActionFailed);
}

}  // namespace torlu::platform
