#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "context/context.h"

namespace torlu::cloud {

// Where a logout keeps the saved session or the pending sign-in while it cannot yet tell whether
// it will finish: beside the file, under its own name with ".set-aside" added. Not a temporary
// name, so the start-up sweep of interrupted writes never takes it: a logout cut short by a kill
// leaves it for the next holder of the credential lock to settle.
std::filesystem::path set_aside_path(const std::filesystem::path& own_name);

// The saved session and the pending sign-in, set aside. Unless discarded, they go back under
// their own names when this ends. Both names of each file are made before it moves, so that
// putting it back or deleting it asks for no memory: a logout that ran out of it on the way
// still leaves each file where the settings row says it belongs.
class SetAsideSession {
  public:
    SetAsideSession() = default;
    SetAsideSession(SetAsideSession&& other) noexcept : moved_(std::exchange(other.moved_, {})) {}
    SetAsideSession& operator=(SetAsideSession&&) = delete;
    SetAsideSession(const SetAsideSession&) = delete;
    SetAsideSession& operator=(const SetAsideSession&) = delete;
    ~SetAsideSession();

    // Deletes the set-aside files for good, once the settings row says "signed out". One that
    // cannot be deleted stays set aside, and the next holder of the credential lock deletes it.
    void discard() noexcept;

  private:
    struct Moved {
        std::filesystem::path own;
        std::filesystem::path aside;
    };
    friend std::expected<SetAsideSession, std::string> set_aside_saved_session(
        const Context& context);
    std::vector<Moved> moved_;
};

// Sets the saved session, then the pending sign-in, aside; missing files are skipped. The caller
// holds the credential lock. Error (after which both stand where they stood): "Could not remove
// the saved TORLU cloud session".
std::expected<SetAsideSession, std::string> set_aside_saved_session(const Context& context);

// Those of `own_names` that stand set aside (anything at their set-aside name).
std::vector<std::filesystem::path> set_aside_among(
    const std::vector<std::filesystem::path>& own_names);

// What a logout cut short left set aside is settled by the settings row: each file goes back
// while the row still names the account (the logout never committed), and is deleted once it
// does not (the logout committed, or nobody was signed in). A file that was written anew under
// its own name since is newer than the one set aside, which is then deleted. Reads the row only
// when something is set aside. The caller holds the credential lock. Errors: the database's
// text; "Could not read the saved TORLU cloud session" when a file cannot go back; "Could not
// remove the saved TORLU cloud session" when one cannot be deleted.
std::expected<void, std::string> settle_set_aside_session(
    store::Database& database, const std::vector<std::filesystem::path>& own_names);

}  // namespace torlu::cloud
