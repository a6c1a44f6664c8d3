/*
 * Shared fixture for the policy tests. Each test gets a temporary directory and a fake environment
 * whose LOCALAPPDATA points inside it, so the policy file lands there and no real file of the
 * user's is touched. kDefaultPolicyText is the exact text the default policy is saved as.
 * default_with builds variants that differ from it in a single place.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/fake/fake_environment.h"
#include "platform/file_replace.h"
#include "policy/policy_file.h"
#include "support/temp_dir.h"

namespace torlu::policy {

// Tests compare saved output with this text exactly and derive cases by replacing one fragment.
// Its spacing, key order and the absence of a final newline therefore matter.
inline constexpr std::string_view kDefaultPolicyText = R"policy({
  "collector_state": "live",
  "cloud_sync_enabled": false,
  "retention_days": 30,
  "global_hotkey": "Ctrl + K",
  "launch_at_login": true,
  "morning_report_enabled": true,
  "primitives": {
    "active_call_audio": false,
    "active_windows": true,
    "chrome_mv3": true,
    "clipboard_history": true,
    "file_changes": true,
    "focus_cadence": true,
    "visual_fallback": false
  },
  "gate_policies": {
    "requireApprovalExternal": true,
    "shareActiveThreadOnly": true,
    "autoRedactSecrets": true
  },
  "exclusions": [
    {
      "id": "pw-mgrs",
      "label": "Password Managers (1Password, Bitwarden)",
      "policy": "Auto-Hidden",
      "removable": false
    },
    {
      "id": "incognito",
      "label": "Private Browsing & Banking Sites",
      "policy": "Excluded",
      "removable": false
    },
    {
      "id": "env-secrets",
      "label": "Secret Key & Environment Files (.env, .pem, .key)",
      "policy": "Never Recorded",
      "removable": false
    }
  ]
})policy";

class PolicyFileTest : public ::testing::Test {
  protected:
    // Set in the constructor, so every test and every policy_path(env) call sees the temporary
    // folder.
    PolicyFileTest() { env.set("LOCALAPPDATA", (dir / "appdata").string()); }

    void write_policy(std::string_view text) {
        // Creates the parent folder first, since a fresh temporary directory has none.
        std::filesystem::create_directories(policy_path(env).parent_path());
        // Binary mode writes the bytes as given, with no line-ending translation, so byte-order
        // marks and carriage returns stay exact.
        std::ofstream(policy_path(env), std::ios::binary) << text;
    }
    std::string read_policy() { return platform::read_file(policy_path(env)).value_or("<none>"); }

    // The default text with one line replaced, for "the file differs only here" cases.
    static std::string default_with(std::string_view from, std::string_view to) {
        std::string text(kDefaultPolicyText);
        const auto at = text.find(from);
        // A fragment absent from the default text is flagged here, naming the fragment.
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        return text;
    }

    testing::TempDir dir;
    platform::FakeEnvironment env;
};

}  // namespace torlu::policy
