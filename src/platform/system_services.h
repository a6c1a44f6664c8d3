#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/environment.h"
#include "platform/http_client.h"
#include "platform/opener.h"
#include "platform/process_probe.h"
#include "platform/random_source.h"
#include "platform/sealer.h"

namespace torlu::platform {

// The system's own forms of the platform interfaces, built by the platform layer of the system
// the program is built for.

// HTTP with the system's TLS and certificate store.
std::unique_ptr<HttpClientFactory> make_system_http_client_factory(HttpLimits limits = {});
// The system's cryptographic random source.
std::unique_ptr<RandomSource> make_system_random_source();
// Seals for the current user with the system's per-user protection (`random` must outlive it).
// A wait on the system's key store ends once `give_up` reads true (the program quits), as one
// that went unanswered.
std::unique_ptr<Sealer> make_user_sealer(const Environment& env, RandomSource& random,
                                         const std::atomic<bool>* give_up = nullptr);
std::unique_ptr<ProcessProbe> make_system_process_probe();
// Opens with the user's default application.
std::unique_ptr<Opener> make_system_opener();
// What the system opener answers when no application takes a target, word for word: for
// stand-ins that play a refusing opener.
std::string system_opener_refusal_text();

}  // namespace torlu::platform
