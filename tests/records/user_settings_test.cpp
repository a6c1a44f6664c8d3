/*
 * Checks how UserSettings is written and read. to_ordered_json writes every field in declaration
 * order, defaults included. decode_user_settings reads the object form, skipping unknown keys, or
 * a positional array of the same values, and both give equal results. Bad input is answered with
 * the exact messages listed, never an exception. The last test sends the settings as call-argument
 * text through parse_call_arguments and checks that only blank trailing bytes still decode.
 */
#include "records/user_settings.h"

#include <gtest/gtest.h>

#include "records/json_form.h"
#include "records/strict_json.h"
#include "support/trailing_bytes.h"

namespace torlu {
namespace {

// The keys are written in the order to_ordered_json writes them, so walking items() in order gives
// the positional array the array-form tests build from it.
OrderedJson full_settings_object() {
    return OrderedJson::parse(R"({
        "onboardingCompleted": true, "capturePausedUntil": -1, "watchedFolders": ["C:\\a"],
        "blockedApps": [], "blockedDomains": ["bank.example"], "briefThreshold": 70,
        "syncMode": "local_only", "zeroKnowledgeBackup": false, "accountEmail": "",
        "tenantId": "", "deviceName": "PC", "updatedAt": 5})");
}

TEST(UserSettingsJson, SerializesCompactlyInDeclarationOrder) {
    UserSettings settings;
    settings.deviceName = "PC";
    std::string out;
    out += to_compact_text(to_ordered_json(settings));
    // The default briefThreshold is written as 65.0, so it stays a float in text, while
    // capturePausedUntil and updatedAt are written as the integer 0.
    EXPECT_EQ(out, R"({"onboardingCompleted":false,"capturePausedUntil":0,"watchedFolders":[],)"
                   R"("blockedApps":[],"blockedDomains":[],"briefThreshold":65.0,)"
                   R"("syncMode":"local_only","zeroKnowledgeBackup":false,"accountEmail":"",)"
                   R"("tenantId":"","deviceName":"PC","updatedAt":0})");
}

TEST(UserSettingsJson, DecodesObjectIgnoringUnknownKeys) {
    auto object = full_settings_object();
    // The extra key comes after all the known ones; decoding must skip it rather than fail or
    // count it.
    object["somethingNew"] = OrderedJson::array({1, 2});
    auto settings = decode_user_settings(object);
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->capturePausedUntil, -1);
    EXPECT_EQ(settings->briefThreshold, 70.0);
    EXPECT_EQ(settings->watchedFolders, std::vector<std::string>{"C:\\a"});
}

TEST(UserSettingsJson, ArrayFormMatchesObjectForm) {
    const OrderedJson object = full_settings_object();
    OrderedJson array = OrderedJson::array();
    // Only the values are kept, in key order, so a value's position stands for its key.
    for (const auto& [key, value] : object.items()) {
        array.push_back(value);
    }
    auto from_array = decode_user_settings(array);
    auto from_object = decode_user_settings(full_settings_object());
    ASSERT_TRUE(from_array) << from_array.error();
    EXPECT_EQ(*from_array, *from_object);
}

TEST(UserSettingsJson, RefusesBadValuesWithReaderMessages) {
    struct Case {
        const char* name;
        std::function<void(OrderedJson&)> change;
        const char* error;
    };
    const Case cases[] = {
        {"missing sync mode", [](OrderedJson& j) { j.erase("syncMode"); },
         "missing field `syncMode`"},
        {"earliest missing field named",
         [](OrderedJson& j) {
             // deviceName is erased first, yet the error names syncMode, which comes earlier in
             // declaration order: the first missing field by that order is the one reported.
             j.erase("deviceName");
             j.erase("syncMode");
         },
         "missing field `syncMode`"},
        {"fractional pause", [](OrderedJson& j) { j["capturePausedUntil"] = 1.5; },
         "invalid type: floating point `1.5`, expected i64"},
        {"null pause", [](OrderedJson& j) { j["capturePausedUntil"] = nullptr; },
         "invalid type: null, expected i64"},
        {"pause beyond 64 bits",
         [](OrderedJson& j) { j["capturePausedUntil"] = 9223372036854775808ULL; },
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"number in a folder list", [](OrderedJson& j) { j["watchedFolders"] = {1}; },
         "invalid type: integer `1`, expected a string"},
        {"string flag", [](OrderedJson& j) { j["zeroKnowledgeBackup"] = "yes"; },
         "invalid type: string \"yes\", expected a boolean"},
    };
    // Each case starts from a fresh full object, so a change made by one case never carries into
    // the next.
    for (const auto& c : cases) {
        auto object = full_settings_object();
        c.change(object);
        auto decoded = decode_user_settings(object);
        ASSERT_FALSE(decoded) << c.name;
        EXPECT_EQ(decoded.error(), c.error) << c.name;
    }
}

TEST(UserSettingsJson, ArrayLengthAndNonContainerErrors) {
    const OrderedJson object = full_settings_object();
    OrderedJson array = OrderedJson::array();
    for (const auto& [key, value] : object.items()) {
        array.push_back(value);
    }
    auto short_array = array;
    // Dropping the last value leaves 11, and the error names the 12 the struct needs.
    short_array.erase(short_array.size() - 1);
    EXPECT_EQ(decode_user_settings(short_array).error(),
              "invalid length 11, expected struct UserSettings with 12 elements");
    auto long_array = array;
    // A 13th value is refused with a different message from the short array's.
    long_array.push_back(0);
    EXPECT_EQ(decode_user_settings(long_array).error(),
              "invalid length 13, expected fewer elements in array");
    // A string is neither an object nor an array, so it is refused as a whole.
    EXPECT_EQ(decode_user_settings(OrderedJson("x")).error(),
              "invalid type: string \"x\", expected struct UserSettings");
}

class SettingsTrailingBytes : public ::testing::TestWithParam<testing::TrailingBytes> {};

// The settings as a page sends them back, in either form, as the argument text of a save: bytes
// after the arguments other than blanks leave nothing to decode.
TEST_P(SettingsTrailingBytes, OnlyBlanksMayFollowTheArguments) {
    const testing::TrailingBytes& trailing = GetParam();
    const OrderedJson object = full_settings_object();
    OrderedJson array = OrderedJson::array();
    for (const auto& [key, value] : object.items()) {
        array.push_back(value);
    }
    const auto expected = decode_user_settings(object);
    ASSERT_TRUE(expected) << expected.error();
    for (const OrderedJson& settings : {object, array}) {
        // The settings go under a "settings" key, as the argument text of a save, with the case's
        // bytes after the closing brace.
        const std::string text =
            R"({"settings":)" + to_compact_text(settings) + "}" + trailing.bytes;
        auto args = parse_call_arguments(text);
        // Acceptance must match the case's flag exactly: no accepted ending may be refused, and no
        // other ending accepted.
        ASSERT_EQ(args.has_value(), trailing.accepted) << text;
        if (args) {
            // Whichever form was sent, the decoded settings must equal those decoded straight from
            // the object.
            EXPECT_EQ(decode_user_settings(args->json().at("settings")), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachEnding, SettingsTrailingBytes,
                         ::testing::ValuesIn(testing::trailing_bytes_cases()),
                         testing::TrailingBytesName());

}  // namespace
}  // namespace torlu
