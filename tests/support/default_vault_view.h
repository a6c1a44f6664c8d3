#pragma once

namespace torlu::testing {

// The vault view of the default policy with no database file and no cloud sync, as the page
// gets it.
inline constexpr const char* kDefaultVaultView =
    "{\"privateShield\":false,\"retentionDays\":30,\"cloudSyncEnabled\":false,"
    "\"connectedMcpCount\":2,\"sqliteMb\":0.0,\"dpapiBound\":true,\"redactionChecks\":"
    "[\"Passwords & Credentials\",\"API Keys & Secrets\",\"Environment Variables\","
    "\"Sensitive Personal Data\"],\"exclusions\":[{\"id\":\"pw-mgrs\",\"label\":"
    "\"Password Managers (1Password, Bitwarden)\",\"policy\":\"Auto-Hidden\","
    "\"removable\":false},{\"id\":\"incognito\",\"label\":\"Private Browsing & Banking "
    "Sites\",\"policy\":\"Excluded\",\"removable\":false},{\"id\":\"env-secrets\","
    "\"label\":\"Secret Key & Environment Files (.env, .pem, .key)\",\"policy\":"
    "\"Never Recorded\",\"removable\":false}],\"globalHotkey\":\"Ctrl + K\","
    "\"launchAtLogin\":true,\"chromeMv3Paired\":false}";

}  // namespace torlu::testing
