/*
 * Declares the JSON form of UserSettings and decodes a parsed value back into it. The value can be
 * an object keyed by field name or an array of the twelve values in declaration order. Both
 * decoders share one static table of key and decoder pairs, and each decoder writes into a
 * default-constructed UserSettings. A decoder that returns text stops the decode at that field,
 * and the text becomes the error.
 */
#include "records/user_settings.h"

#include <array>
#include <functional>

#include "records/json_form.h"

namespace torlu {

// The array form is read by position in the codec table's order, so that table follows the same
// field order as this list.
TORLU_RECORD_JSON(UserSettings, onboardingCompleted, capturePausedUntil, watchedFolders,
                  blockedApps, blockedDomains, briefThreshold, syncMode, zeroKnowledgeBackup,
                  accountEmail, tenantId, deviceName, updatedAt)

namespace {

using json_decode::assign;
using json_decode::Result;

// One entry per field, in declaration order: the key and how to decode its value.
struct FieldCodec {
    const char* key;
    std::function<std::string(const OrderedJson&, UserSettings&)> decode;  // empty text = ok
};

const std::array<FieldCodec, 12>& field_codecs() {
    using namespace json_decode;
    // The language builds this static once, on the first call, and later calls share it.
    static const std::array<FieldCodec, 12> codecs = {{
        {"onboardingCompleted",
         [](const OrderedJson& v, UserSettings& s) {
             return assign(read_bool(v), s.onboardingCompleted);
         }},
        {"capturePausedUntil",
         [](const OrderedJson& v, UserSettings& s) {
             return assign(read_i64(v), s.capturePausedUntil);
         }},
        {"watchedFolders",
         [](const OrderedJson& v, UserSettings& s) {
             return assign(read_string_list(v), s.watchedFolders);
         }},
        {"blockedApps", [](const OrderedJson& v,
                           UserSettings& s) { return assign(read_string_list(v), s.blockedApps); }},
        {"blockedDomains",
         [](const OrderedJson& v, UserSettings& s) {
             return assign(read_string_list(v), s.blockedDomains);
         }},
        {"briefThreshold", [](const OrderedJson& v,
                              UserSettings& s) { return assign(read_f64(v), s.briefThreshold); }},
        {"syncMode",
         [](const OrderedJson& v, UserSettings& s) { return assign(read_string(v), s.syncMode); }},
        {"zeroKnowledgeBackup",
         [](const OrderedJson& v, UserSettings& s) {
             return assign(read_bool(v), s.zeroKnowledgeBackup);
         }},
        {"accountEmail", [](const OrderedJson& v,
                            UserSettings& s) { return assign(read_string(v), s.accountEmail); }},
        {"tenantId",
         [](const OrderedJson& v, UserSettings& s) { return assign(read_string(v), s.tenantId); }},
        {"deviceName", [](const OrderedJson& v,
                          UserSettings& s) { return assign(read_string(v), s.deviceName); }},
        {"updatedAt",
         [](const OrderedJson& v, UserSettings& s) { return assign(read_i64(v), s.updatedAt); }},
    }};
    return codecs;
}

}  // namespace

// Keys missing from the table are passed over. A key that appears more than once is decoded each
// time it appears.
Result<UserSettings> visit_user_settings_map(const OrderedJson& object) {
    const auto& codecs = field_codecs();
    UserSettings settings;
    std::array<bool, 12> seen{};
    for (const auto& [key, value] : object.items()) {
        // Each key is matched by a linear scan over the twelve names.
        for (std::size_t i = 0; i < codecs.size(); ++i) {
            if (key != codecs[i].key) {
                continue;
            }
            if (auto error = codecs[i].decode(value, settings); !error.empty()) {
                return std::unexpected(error);
            }
            seen[i] = true;
            break;
        }
    }
    // This check runs only after every entry has decoded. A bad value in a field that is present
    // is therefore reported before any missing field, and the first missing field in declaration
    // order is the one named.
    for (std::size_t i = 0; i < codecs.size(); ++i) {
        if (!seen[i]) {
            return std::unexpected(json_decode::missing_field(codecs[i].key));
        }
    }
    return settings;
}

Result<UserSettings> visit_user_settings_seq(const OrderedJson& array) {
    const auto& codecs = field_codecs();
    UserSettings settings;
    for (std::size_t i = 0; i < codecs.size(); ++i) {
        // A short array fails at its first absent position: an array of 10 elements reports length
        // 10.
        if (i >= array.size()) {
            return std::unexpected(
                json_decode::invalid_length(i, "struct UserSettings with 12 elements"));
        }
        if (auto error = codecs[i].decode(array[i], settings); !error.empty()) {
            return std::unexpected(error);
        }
    }
    // A longer array is rejected only after all twelve fields have decoded, and the error reports
    // its full length: 13 elements gives length 13.
    if (array.size() > codecs.size()) {
        return std::unexpected(
            json_decode::invalid_length(array.size(), "fewer elements in array"));
    }
    return settings;
}

Result<UserSettings> decode_user_settings(const OrderedJson& value) {
    if (value.is_object()) {
        return visit_user_settings_map(value);
    }
    if (value.is_array()) {
        return visit_user_settings_seq(value);
    }
    // Null, booleans, numbers and strings all fall through to this type error.
    return std::unexpected(json_decode::invalid_type(value, "struct UserSettings"));
}

}  // namespace torlu
