/*
 * Tests reading, writing and changing the policy file. It covers the exact default text and which
 * stored texts load as stored or fall back to the defaults. It checks how saved text is shaped and
 * escaped. It also checks how change_policy refuses unparsable text, a non-regular path, an
 * oversize result and a poisoned lock, leaving the file's bytes alone. load_policy is the lenient
 * read for display, while change_policy works under AppState's policy lock.
 */
#include "policy/policy_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "policy/policy_file_fixture.h"
#include "records/json.h"
#include "support/policy_of_size.h"
#include "support/trailing_bytes.h"

namespace torlu::policy {
namespace {

TEST_F(PolicyFileTest, DefaultPolicyIsWrittenByteForByte) {
    // Saving the defaults must reproduce kDefaultPolicyText exactly. The size is pinned at 1008
    // bytes, so any edit of the constant shows up.
    ASSERT_TRUE(save_policy(env, default_policy(env)));
    EXPECT_EQ(kDefaultPolicyText.size(), 1008u);
    EXPECT_EQ(read_policy(), kDefaultPolicyText);
}

TEST_F(PolicyFileTest, MissingFileGivesDefaultsAndWritesNothing) {
    // Reading a missing file yields the defaults and does not create the file.
    EXPECT_EQ(load_policy(env), default_policy(env));
    EXPECT_FALSE(std::filesystem::exists(policy_path(env)));
    EXPECT_TRUE(load_policy(env).morning_report_enabled);
}

TEST_F(PolicyFileTest, InvalidFilesGiveTheDefaultPolicy) {
    const std::string shield_state = default_with("\"live\"", "\"shield\"");
    // Each case is invalid in a different way. There are empty or blank texts and a lone
    // byte-order mark, and a policy followed by junk. Retention comes as a float, as negative or
    // negative zero, or as 2^32, one past u32. global_hotkey is missing, and duplicate keys appear
    // at top level, in gate_policies and inside a rule. The state is null and a primitive is an
    // integer. Arrays have 8 or 10 elements where 9 are needed, and one text is not UTF-8.
    const std::string cases[] = {
        "",
        "   \n",
        "\xEF\xBB\xBF",
        shield_state + "x",
        default_with("\"retention_days\": 30", "\"retention_days\": 30.0"),
        default_with("\"retention_days\": 30", "\"retention_days\": -1"),
        default_with("\"retention_days\": 30", "\"retention_days\": -0"),
        default_with("\"retention_days\": 30", "\"retention_days\": 4294967296"),
        default_with("\"global_hotkey\": \"Ctrl + K\",\n", ""),
        default_with("\"launch_at_login\": true,",
                     "\"launch_at_login\": true, \"launch_at_login\": false,"),
        default_with("\"autoRedactSecrets\": true",
                     "\"autoRedactSecrets\": true, \"autoRedactSecrets\": true"),
        default_with(
            "\"removable\": false\n    },\n    {\n      \"id\": \"incognito\"",
            "\"removable\": false, \"id\": \"x\"\n    },\n    {\n      \"id\": \"incognito\""),
        default_with("\"collector_state\": \"live\"", "\"collector_state\": null"),
        default_with("\"file_changes\": true", "\"file_changes\": 1"),
        "[\"shield\", false, 30, \"K\", true, true, {}, [true, true, true]]",
        "[\"shield\", false, 30, \"K\", true, true, {}, [true, true, true], [], 1]",
        "\"shield\xC3\x28\"",
    };
    for (const auto& text : cases) {
        write_policy(text);
        // Every invalid text loads as the defaults rather than as an error.
        EXPECT_EQ(load_policy(env), default_policy(env)) << text;
    }
}

// Parameterised over trailing_bytes_cases, each giving bytes to append after the policy and
// whether they are accepted.
class PolicyFileTrailingBytes : public PolicyFileTest,
                                public ::testing::WithParamInterface<testing::TrailingBytes> {};

// Bytes after the policy other than blanks make the file as invalid as any broken one: the readers
// see the defaults, and a change is refused with the file kept.
TEST_P(PolicyFileTrailingBytes, OnlyBlanksMayFollowThePolicy) {
    const testing::TrailingBytes& trailing = GetParam();
    // The shield state marks a file that was actually read, since the defaults say live.
    const std::string text = default_with("\"live\"", "\"shield\"") + trailing.bytes;
    // An accepted ending keeps shield; a rejected one makes the file invalid, and load_policy
    // falls back to live.
    const std::string kept_state = trailing.accepted ? "shield" : "live";
    auto parsed = parse_policy_text(text);
    EXPECT_EQ(parsed.has_value(), trailing.accepted);
    if (!parsed) {
        // The error names the byte at which the end of input was expected.
        EXPECT_NE(parsed.error().find("; expected end of input at byte "), std::string::npos)
            << parsed.error();
    }
    write_policy(text);
    EXPECT_EQ(load_policy(env).collector_state.text(), kept_state);

    AppState state(std::chrono::steady_clock::now());
    auto changed = change_policy(state, env, [](PolicyFile& p) { p.retention_days = 7; });
    EXPECT_EQ(changed.has_value(), trailing.accepted);
    if (!changed) {
        // A refused change leaves the file exactly as written.
        EXPECT_EQ(read_policy(), text);
        return;
    }
    EXPECT_EQ(load_policy(env).collector_state.text(), kept_state);
    EXPECT_EQ(load_policy(env).retention_days, 7u);
}

// TrailingBytesName names each instance after its ending, so a failure shows which bytes broke.
INSTANTIATE_TEST_SUITE_P(EachEnding, PolicyFileTrailingBytes,
                         ::testing::ValuesIn(testing::trailing_bytes_cases()),
                         testing::TrailingBytesName());

TEST_F(PolicyFileTest, ValidVariantsLoadAsStored) {
    // 4294967295 is the largest u32 and loads, one below the rejected 4294967296.
    write_policy(default_with("\"retention_days\": 30", "\"retention_days\": 4294967295"));
    EXPECT_EQ(load_policy(env).retention_days, 4294967295u);

    // morning_report_enabled may be absent and reads as true, unlike global_hotkey, whose absence
    // invalidates the file.
    write_policy(default_with("  \"morning_report_enabled\": true,\n", ""));
    EXPECT_TRUE(load_policy(env).morning_report_enabled);

    // Inside primitives a duplicate key is allowed and the later value wins. Duplicates among
    // fixed fields are invalid.
    write_policy(default_with("\"active_windows\": true",
                              "\"active_windows\": true, \"active_windows\": false"));
    EXPECT_FALSE(load_policy(env).primitives.at("active_windows"));

    // Editors and other programs may begin the file with a byte-order mark.
    write_policy("\xEF\xBB\xBF" + default_with("\"live\"", "\"shield\""));
    EXPECT_EQ(load_policy(env).collector_state.text(), "shield");

    // The array form gives the nine fields in the default text's key order. gate_policies is
    // itself an array of three booleans, so its first false is requireApprovalExternal.
    write_policy(R"(["shield", true, 7, "Alt + T", false, false, {}, [false, true, true], []])");
    auto policy = load_policy(env);
    EXPECT_EQ(policy.collector_state.text(), "shield");
    EXPECT_EQ(policy.retention_days, 7u);
    EXPECT_FALSE(policy.gate_policies.requireApprovalExternal);
    EXPECT_TRUE(policy.primitives.empty());
    EXPECT_TRUE(policy.exclusions.empty());
    // Saving writes the object form. Empty primitives and exclusions appear as {} and [] on their
    // lines.
    ASSERT_TRUE(save_policy(env, policy));
    EXPECT_NE(read_policy().find("\"primitives\": {},\n"), std::string::npos);
    EXPECT_NE(read_policy().find("\"exclusions\": []\n}"), std::string::npos);
}

TEST_F(PolicyFileTest, UnknownKeysLoadAndDisappearOnSave) {
    // An unknown key does not invalidate the file. The loaded policy does not keep it, so the next
    // save drops it.
    write_policy(default_with("\"collector_state\": \"live\"",
                              "\"future\": [1, {\"a\": 2}], \"collector_state\": \"paused\""));
    auto policy = load_policy(env);
    EXPECT_EQ(policy.collector_state.text(), "paused");
    ASSERT_TRUE(save_policy(env, policy));
    EXPECT_EQ(read_policy().find("future"), std::string::npos);
}

// The file's format allows any state text; one the application never writes reads as live and is
// kept through a change of another field, until a state is chosen.
TEST_F(PolicyFileTest, AnotherStateTextReadsAsLiveAndIsKeptUntilAStateIsChosen) {
    AppState state(std::chrono::steady_clock::now());
    // The empty text, and texts differing from a known state only by case or a trailing blank, all
    // count as unknown states.
    for (const char* text : {"observing", "Paused", "shield ", ""}) {
        SCOPED_TRACE(text);
        write_policy(default_with("\"collector_state\": \"live\"",
                                  "\"collector_state\": \"" + std::string(text) + "\""));
        EXPECT_EQ(load_policy(env).collector_state, CollectorState::live);
        // A change to another field writes the original state text back, not live. Only a change
        // that sets the state replaces it.
        ASSERT_TRUE(change_policy(state, env, [](PolicyFile& p) { p.retention_days = 7; }));
        const std::string kept = read_policy();
        EXPECT_NE(kept.find("\"collector_state\": \"" + std::string(text) + "\","),
                  std::string::npos)
            << kept;
        EXPECT_NE(kept.find("\"retention_days\": 7,"), std::string::npos) << kept;
        ASSERT_TRUE(change_policy(state, env,
                                  [](PolicyFile& p) { p.collector_state = CollectorState::live; }));
        EXPECT_EQ(load_policy(env).collector_state.text(), "live");
    }
}

TEST_F(PolicyFileTest, CloudSyncDefaultFollowsEnvironmentAndMarker) {
    // With nothing set, the default has cloud sync off.
    EXPECT_FALSE(default_policy(env).cloud_sync_enabled);
    // An empty value keeps sync off, while any non-empty value, even a blank, turns it on.
    env.set("ORVANE_CLOUD_SYNC_URL", "");
    EXPECT_FALSE(default_policy(env).cloud_sync_enabled);
    env.set("ORVANE_CLOUD_SYNC_URL", " ");
    EXPECT_TRUE(default_policy(env).cloud_sync_enabled);
    env.unset("ORVANE_CLOUD_SYNC_URL");
    // A sync-secrets.json entry under the app folder also turns it on; here it is made as a
    // directory, which the check accepts.
    std::filesystem::create_directories(dir / "appdata" / "OrvaneTorlu" / "sync-secrets.json");
    EXPECT_TRUE(default_policy(env).cloud_sync_enabled);

    // A stored file is returned as stored: the rule feeds the default only.
    write_policy(kDefaultPolicyText);
    EXPECT_FALSE(load_policy(env).cloud_sync_enabled);
}

TEST_F(PolicyFileTest, StringsAreEscapedLikeJson) {
    auto policy = default_policy(env);
    policy.global_hotkey = "a\"b\\c/\x01\x7F\u00e9\n";
    ASSERT_TRUE(save_policy(env, policy));
    EXPECT_NE(read_policy().find(R"("global_hotkey": "a\"b\\c/\u0001)"
                                 "\x7F\u00e9\\n\""),
              std::string::npos);
    EXPECT_EQ(load_policy(env).global_hotkey, policy.global_hotkey);
}

// The user's policy: a retention and an exclusion of their own, which a change must never lose.
std::string users_policy() {
    std::string text(kDefaultPolicyText);
    // 20 is the length of the replaced fragment. The new rule goes before the list's closing
    // newline and bracket, making a fourth rule.
    text.replace(text.find("\"retention_days\": 30"), 20, "\"retention_days\": 77");
    text.replace(text.rfind("\n  ]"), 0,
                 ",\n    {\"id\": \"mine\", \"label\": \"Work chat\", \"policy\": \"Excluded\", "
                 "\"removable\": true}");
    return text;
}

// Only a missing or empty file starts from the defaults. A text that does not parse is still the
// user's policy: every change is refused with where and why, and the file keeps its bytes and
// mode, so the user can mend it.
TEST_F(PolicyFileTest, ChangeRefusesATextThatDoesNotParseAndKeepsIt) {
    const std::string policy = users_policy();
    ASSERT_TRUE(parse_policy_text(policy)) << policy;
    const std::string trailing_comma = [&] {
        std::string text = policy;
        // A comma before the list's closing newline and bracket leaves a trailing comma after the
        // last rule.
        text.replace(text.rfind("\n  ]"), 0, ",");
        return text;
    }();
    struct Case {
        std::string name;
        std::string text;
        std::string reason;  // what the error says after "does not parse: "
    };
    // Positions count from one and include a byte-order mark, so the x in the fourth case is at
    // byte 5. Rules are numbered from one, so the last of the three default rules is rule 3.
    const Case cases[] = {
        {"nul after the value", policy + std::string(1, '\0'),
         "<U+0000>'; expected end of input at byte " + std::to_string(policy.size() + 1)},
        {"trailing comma", trailing_comma, "expected '[', '{', or a literal at byte"},
        {"garbage", "not json", "syntax error while parsing value - invalid literal"},
        {"byte-order mark and garbage", "\xEF\xBB\xBF{x", "at byte 5"},
        {"not UTF-8", "\"shield\xC3\x28\"", "a byte that is not UTF-8 at byte 7"},
        {"a member of the wrong type",
         default_with("\"retention_days\": 30", "\"retention_days\": 30.0"),
         "`retention_days`: invalid type: floating point `30.0`, expected u32"},
        {"a rule of the wrong shape",
         default_with("\"removable\": false\n    }\n  ]", "\"removable\": 0\n    }\n  ]"),
         "`exclusions`: rule 3: invalid type: integer `0`, expected a boolean"},
    };
    AppState state(std::chrono::steady_clock::now());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_policy(c.text);
#ifndef _WIN32
        // The mode is set first so the test can check that it survives the refused change.
        std::filesystem::permissions(policy_path(env), std::filesystem::perms(0640));
#endif
        // Edits of two different fields, so the refusal does not depend on what the edit touches.
        const auto writers = {
            std::function([](PolicyFile& p) { p.collector_state = CollectorState::paused; }),
            std::function([](PolicyFile& p) { p.primitives["file_changes"] = false; }),
        };
        for (const auto& change : writers) {
            auto changed = change_policy(state, env, change);
            ASSERT_FALSE(changed);
            const std::string lead =
                "the collector policy file " + policy_path(env).string() + " does not parse: ";
            EXPECT_TRUE(changed.error().starts_with(lead)) << changed.error();
            EXPECT_NE(changed.error().find(c.reason, lead.size()), std::string::npos)
                << changed.error();
            EXPECT_TRUE(changed.error().ends_with("; it is left as it is")) << changed.error();
            EXPECT_EQ(changed.error().find("json.exception"), std::string::npos)
                << "the reader's own tag tells the user nothing";
            // The time-bounded change gives the same refusal text.
            auto bounded = change_policy_within(state, env, std::chrono::seconds(1), change);
            EXPECT_EQ(bounded.error(), changed.error());
        }
        EXPECT_EQ(read_policy(), c.text);
#ifndef _WIN32
        EXPECT_EQ(std::filesystem::status(policy_path(env)).permissions(),
                  std::filesystem::perms(0640));
#endif
        // A read for display still shows the defaults.
        EXPECT_EQ(load_policy(env), default_policy(env));
    }
}

// An empty file (no bytes, blanks alone, or a byte-order mark before either) is as good as none:
// the change writes the defaults and itself. A readable policy behind a byte-order mark keeps all
// the user put in it.
TEST_F(PolicyFileTest, ChangeStartsFromTheDefaultsOnlyWhereThereIsNoPolicy) {
    AppState state(std::chrono::steady_clock::now());
    const auto to_shield = [](PolicyFile& p) { p.collector_state = CollectorState::shield; };
    // Five texts that hold no policy: empty, a lone byte-order mark, blank lines or spaces, and a
    // mark before a line feed.
    for (const std::string empty : {"", "\xEF\xBB\xBF", "\n", " \t\r\n", "\xEF\xBB\xBF\n"}) {
        write_policy(empty);
        auto changed = change_policy(state, env, to_shield);
        ASSERT_TRUE(changed) << changed.error();
        auto expected = default_policy(env);
        expected.collector_state = CollectorState::shield;
        EXPECT_EQ(load_policy(env), expected);
    }

    // A byte-order mark before a real policy does not count as empty. The retention of 77 and the
    // fourth rule survive the change.
    write_policy("\xEF\xBB\xBF" + users_policy());
    ASSERT_TRUE(change_policy(state, env, to_shield));
    const PolicyFile kept = load_policy(env);
    EXPECT_EQ(kept.retention_days, 77u);
    ASSERT_EQ(kept.exclusions.size(), 4u);
    EXPECT_EQ(kept.exclusions.back().id, "mine");
    EXPECT_EQ(kept.collector_state, CollectorState::shield);
}

TEST_F(PolicyFileTest, ChangeRefusesToOverwriteAFileItCannotRead) {
    // A folder where the file should be: unreadable even for root.
    std::filesystem::create_directories(policy_path(env));
    AppState state(std::chrono::steady_clock::now());
    auto changed = change_policy(state, env, [](PolicyFile& p) { p.retention_days = 1; });
    ASSERT_FALSE(changed);
    // The refusal names the path and says the path is not a regular file. The directory stays in
    // place.
    EXPECT_EQ(changed.error(), "the collector policy file " + policy_path(env).string() +
                                   " is not a regular file; it is left as it is");
    EXPECT_TRUE(std::filesystem::is_directory(policy_path(env)));
}

// The writer holds to the reader's cap: a file of exactly the cap is written and read back, and
// a change that would pass it is refused with the old file kept whole.
TEST_F(PolicyFileTest, ChangesStopAtTheSizeTheReaderTakes) {
    // policy_of_size builds a policy whose saved text is exactly kMaxPolicyBytes long.
    const PolicyFile at_cap = testing::policy_of_size(kMaxPolicyBytes);
    ASSERT_TRUE(save_policy(env, at_cap));
    EXPECT_EQ(read_policy().size(), kMaxPolicyBytes);
    EXPECT_EQ(load_policy(env), at_cap);

    AppState state(std::chrono::steady_clock::now());
    const std::string before = read_policy();
    // The refusal names the cap as 1 MiB.
    const std::string refused =
        "the collector policy file " + policy_path(env).string() +
        " would be larger than 1 MiB, more than it can be read back; it is left as it is";
    // false is one byte longer than true, so turning launch_at_login off pushes a file at the cap
    // one byte over.
    EXPECT_EQ(change_policy(state, env, [](PolicyFile& p) { p.launch_at_login = false; }).error(),
              refused);
    PolicyFile over = at_cap;
    // One more character takes a direct save past the cap, and it is refused the same way.
    over.exclusions.back().label += "l";
    EXPECT_EQ(save_policy(env, over).error(), refused);
    EXPECT_EQ(read_policy(), before);

    // A change that leaves the saved size unchanged still goes through at the cap.
    auto same_size = change_policy(state, env, [](PolicyFile& p) { p.retention_days = 31; });
    ASSERT_TRUE(same_size) << same_size.error();
    EXPECT_EQ(load_policy(env).retention_days, 31u);
}

TEST_F(PolicyFileTest, PoisonedLockStopsTheChangeBeforeAnyWrite) {
    AppState state(std::chrono::steady_clock::now());
    // A poisoned lock refuses before anything is read or written, so no file appears.
    state.policy_lock.poison();
    auto changed = change_policy(state, env, [](PolicyFile&) {});
    EXPECT_EQ(changed.error(), "poisoned lock: another task failed inside");
    EXPECT_FALSE(std::filesystem::exists(policy_path(env)));
}

TEST_F(PolicyFileTest, SaveFailsWithTheSystemText) {
    std::filesystem::create_directories(dir / "appdata");
    // A plain file where the app folder should be makes the save fail. The error carries the
    // system text and its os error code.
    std::ofstream(dir / "appdata" / "OrvaneTorlu") << "a file where the folder should be";
    auto saved = save_policy(env, default_policy(env));
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find(" (os error "), std::string::npos) << saved.error();
}

TEST(GatePolicyArgument, DecodesObjectOrArrayWithReaderMessages) {
    struct Case {
        const char* json;
        const char* error;  // nullptr: decodes
    };
    // An object is decoded by field name and ignores extra keys. An array must hold exactly three
    // booleans. Errors use the reader's own wording.
    const Case cases[] = {
        {R"({"requireApprovalExternal":false,"shareActiveThreadOnly":true,"autoRedactSecrets":true,"x":1})",
         nullptr},
        {"[false, true, true]", nullptr},
        {R"({"requireApprovalExternal":true,"shareActiveThreadOnly":true})",
         "missing field `autoRedactSecrets`"},
        {"[true, true]", "invalid length 2, expected struct GatePolicy with 3 elements"},
        {"[true, true, true, true]", "invalid length 4, expected fewer elements in array"},
        {R"({"requireApprovalExternal":"yes"})",
         "invalid type: string \"yes\", expected a boolean"},
        {"7", "invalid type: integer `7`, expected struct GatePolicy"},
    };
    for (const auto& c : cases) {
        // Every case that decodes sets requireApprovalExternal to false, which the check below
        // relies on.
        auto decoded = decode_gate_policy(OrderedJson::parse(c.json));
        if (c.error == nullptr) {
            ASSERT_TRUE(decoded) << c.json << ": " << decoded.error();
            EXPECT_FALSE(decoded->requireApprovalExternal) << c.json;
        } else {
            ASSERT_FALSE(decoded) << c.json;
            EXPECT_EQ(decoded.error(), c.error) << c.json;
        }
    }
}

}  // namespace
}  // namespace torlu::policy
