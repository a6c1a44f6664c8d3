#include "platform/sealer.h"

namespace torlu::platform {
namespace {

// The hold of a sealer whose keys the system keeps for the user: every call goes to it.
class SystemHeldSealer final : public Sealer {
  public:
    explicit SystemHeldSealer(Sealer& sealer) : sealer_(sealer) {}

    std::expected<std::string, SealError> seal(std::string_view plain) override {
        return sealer_.seal(plain);
    }
    std::expected<std::string, SealError> unseal(std::string_view sealed) override {
        return sealer_.unseal(sealed);
    }

  private:
    Sealer& sealer_;
};

}  // namespace

std::expected<std::unique_ptr<Sealer>, SealError> Sealer::hold_keys() {
    return std::make_unique<SystemHeldSealer>(*this);
}

}  // namespace torlu::platform
