#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace torlu::shell {

// One grant of a shell command: who may call it.
struct PermissionGrant {
    bool local_only = true;            // only pages the shell serves itself, never a remote page
    std::vector<std::string> windows;  // window labels allowed to call
};

// The shell commands ("plugin:" names) that pages may call, fixed at build time.
class PermissionTable {
  public:
    explicit PermissionTable(
        std::map<std::string, std::vector<PermissionGrant>, std::less<>> allowed)
        : allowed_(std::move(allowed)) {}

    // Allowed when a grant of the command matches the calling window's label and, for a local
    // grant, the call comes from a page of the shell's own origin. The error is the rejection
    // text the page receives.
    std::expected<void, std::string> check(std::string_view command, std::string_view window_label,
                                           bool from_local_page) const;

    const std::map<std::string, std::vector<PermissionGrant>, std::less<>>& allowed() const {
        return allowed_;
    }

  private:
    std::map<std::string, std::vector<PermissionGrant>, std::less<>> allowed_;
};

// The grants of the application's pages: only what they use (their event subscriptions and the
// drag region), for the three windows, from local pages.
PermissionTable page_permissions();

}  // namespace torlu::shell
