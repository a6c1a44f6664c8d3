#include "platform/posix/secret_service_keyring.h"

#include <libsecret/secret.h>

#include <memory>

namespace torlu::platform {
namespace {

constexpr const char* kApplication = "zz.orvane.torlu";
constexpr const char* kPurpose = "credential-sealing-key";

const SecretSchema* sealing_key_schema() {
    static const SecretSchema schema = {
        "zz.orvane.torlu.SealingKey",
        SECRET_SCHEMA_NONE,
        {
            {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct SecretDeleter {
    void operator()(gchar* secret) const { secret_password_free(secret); }
};

std::string describe(const GError* error) {
    return error != nullptr && error->message != nullptr ? std::string(error->message)
                                                         : std::string("Secret Service failed");
}

}  // namespace

std::expected<std::optional<std::string>, std::string> SecretServiceKeyring::lookup() {
    GError* raw_error = nullptr;
    std::unique_ptr<gchar, SecretDeleter> secret(
        secret_password_lookup_sync(sealing_key_schema(), nullptr, &raw_error, "application",
                                    kApplication, "purpose", kPurpose, nullptr));
    std::unique_ptr<GError, ErrorDeleter> error(raw_error);
    if (error) {
        return std::unexpected(describe(error.get()));
    }
    if (!secret) {
        return std::optional<std::string>();
    }
    return std::optional<std::string>(secret.get());
}

std::expected<void, std::string> SecretServiceKeyring::store(std::string_view secret) {
    const std::string text(secret);
    GError* raw_error = nullptr;
    const gboolean stored = secret_password_store_sync(
        sealing_key_schema(), SECRET_COLLECTION_DEFAULT, "TORLU credential sealing key",
        text.c_str(), nullptr, &raw_error, "application", kApplication, "purpose", kPurpose,
        nullptr);
    std::unique_ptr<GError, ErrorDeleter> error(raw_error);
    if (!stored || error) {
        return std::unexpected(describe(error.get()));
    }
    return {};
}

}  // namespace torlu::platform
