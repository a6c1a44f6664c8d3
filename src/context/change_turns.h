#pragma once

#include <expected>
#include <functional>
#include <string>
#include <utility>

namespace torlu {

// The application's changes (of the policy file, the settings row, a thread's status...) are made
// one at a time, in the order they were asked for, so that a later change never overtakes an
// earlier one. Work that is mostly something else (a sign-in's network exchange) asks for a turn
// for its own writes alone.
class ChangeTurns {
  public:
    virtual ~ChangeTurns() = default;

    // Runs `change` once every change asked for before it is done, and waits for it. Asked from
    // within a change in its turn, it runs at once. The error says why it could not run at all
    // (the application is shutting down, or no thread could start).
    virtual std::expected<void, std::string> run_in_turn(const std::function<void()>& change) = 0;

    // Queues `change` behind every change asked for before it and returns at once, for an asker
    // that has no thread to spare for the wait (the tray menu, on the UI thread). When the change
    // cannot have its turn (the application quits first, or no thread could start), `not_made`
    // runs in its place with the reason.
    virtual void queue_in_turn(std::function<void()> change,
                               std::function<void(std::string reason)> not_made) = 0;
};

// `turns->run_in_turn(change)`, or `change()` at once where nothing else makes changes (the
// headless runner's one command, a test).
inline std::expected<void, std::string> run_in_turn(ChangeTurns* turns,
                                                    const std::function<void()>& change) {
    if (turns == nullptr) {
        change();
        return {};
    }
    return turns->run_in_turn(change);
}

// `turns->queue_in_turn(...)`, or `change()` at once where nothing else makes changes.
inline void queue_in_turn(ChangeTurns* turns, std::function<void()> change,
                          std::function<void(std::string reason)> not_made) {
    if (turns == nullptr) {
        change();
        return;
    }
    turns->queue_in_turn(std::move(change), std::move(not_made));
}

}  // namespace torlu
