#pragma once

#include <windows.h>
#include <dpapi.h>

#include "platform/sealer.h"

namespace torlu::platform {

// The shape of CryptUnprotectData, so that a test can stand in for the system's failures.
using UnprotectDataCall = BOOL(WINAPI*)(DATA_BLOB*, LPWSTR*, DATA_BLOB*, PVOID,
                                        CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB*);

// The data-protection API in the current user's scope: no entropy, no description, no prompt.
// The error is the system's description of the failure ("message (os error N)"). An unseal
// failure is never reported as bytes that no key opens: the API fails alike for damaged bytes
// and for a passing trouble (a profile not yet loaded, its service not answering), so nothing
// here is known to be lost for good.
class DpapiSealer final : public Sealer {
  public:
    DpapiSealer() = default;
    explicit DpapiSealer(UnprotectDataCall unprotect) : unprotect_(unprotect) {}

    std::expected<std::string, SealError> seal(std::string_view plain) override;
    std::expected<std::string, SealError> unseal(std::string_view sealed) override;

  private:
    UnprotectDataCall unprotect_ = &CryptUnprotectData;
};

}  // namespace torlu::platform
