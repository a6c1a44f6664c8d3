#pragma once

#include <chrono>
#include <exception>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace torlu {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

// Whether a holder that fails (an exception unwinding while it holds the lock) poisons the lock.
// That protects a value a holder changes in several steps, which a failure can leave half-changed.
// A lock around no data, or around a value only ever replaced whole (an assignment that either
// completes or leaves the old value), has nothing to protect: poisoning it would turn one passing
// failure, memory running short for a moment, into a refusal of every later holder until restart.
enum class IfHolderFails { poison, stay_usable };

// A mutex around a value that remembers when a holder failed: a guard released while an
// exception unwinds marks it poisoned (unless it is to stay usable), and every later lock answers
// the poisoned-lock text instead of handing out data that may be half-changed.
template <typename T, IfHolderFails if_holder_fails = IfHolderFails::poison>
class PoisonableMutex {
  public:
    class Guard {
      public:
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)),
              lock_(std::move(other.lock_)),
              exceptions_at_lock_(other.exceptions_at_lock_) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if constexpr (if_holder_fails == IfHolderFails::poison) {
                if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_at_lock_) {
                    owner_->poisoned_ = true;
                }
            }
        }
        T& operator*() { return owner_->value_; }
        T* operator->() { return &owner_->value_; }

      private:
        friend class PoisonableMutex;
        Guard(PoisonableMutex* owner, std::unique_lock<std::timed_mutex> held)
            : owner_(owner),
              lock_(std::move(held)),
              exceptions_at_lock_(std::uncaught_exceptions()) {}

        PoisonableMutex* owner_;
        std::unique_lock<std::timed_mutex> lock_;
        int exceptions_at_lock_;
    };

    PoisonableMutex() = default;
    explicit PoisonableMutex(T value) : value_(std::move(value)) {}

    std::expected<Guard, std::string> lock() {
        return guarded(std::unique_lock<std::timed_mutex>(mutex_));
    }

    // `lock`, for a caller that must answer in bounded time: none when another holder keeps the
    // lock for longer than `wait`.
    std::optional<std::expected<Guard, std::string>> lock_within(std::chrono::milliseconds wait) {
        std::unique_lock<std::timed_mutex> held(mutex_, wait);
        if (!held.owns_lock()) {
            return std::nullopt;
        }
        return guarded(std::move(held));
    }

    bool is_poisoned() {
        std::lock_guard<std::timed_mutex> hold(mutex_);
        return poisoned_;
    }

    // Test seam: the state an earlier failing holder would leave behind (where it poisons).
    void poison() {
        std::lock_guard<std::timed_mutex> hold(mutex_);
        poisoned_ = true;
    }

  private:
    std::expected<Guard, std::string> guarded(std::unique_lock<std::timed_mutex> held) {
        Guard guard(this, std::move(held));
        if (poisoned_) {
            return std::unexpected(std::string(kPoisonedLockText));
        }
        return guard;
    }

    std::timed_mutex mutex_;
    bool poisoned_ = false;
    T value_{};
};

}  // namespace torlu
