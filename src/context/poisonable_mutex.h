#pragma once

#include <exception>
#include <expected>
#include <mutex>
#include <string>
#include <utility>

namespace torlu {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

// A mutex around a value that remembers when a holder failed: a guard released while an
// exception unwinds marks it poisoned, and every later lock answers the poisoned-lock text
// instead of handing out data that may be half-changed.
template <typename T>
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
            if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_at_lock_) {
                owner_->poisoned_ = true;
            }
        }
        T& operator*() { return owner_->value_; }
        T* operator->() { return &owner_->value_; }

      private:
        friend class PoisonableMutex;
        explicit Guard(PoisonableMutex* owner)
            : owner_(owner),
              lock_(owner->mutex_),
              exceptions_at_lock_(std::uncaught_exceptions()) {}

        PoisonableMutex* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_at_lock_;
    };

    PoisonableMutex() = default;
    explicit PoisonableMutex(T value) : value_(std::move(value)) {}

    std::expected<Guard, std::string> lock() {
        Guard guard(this);
        if (poisoned_) {
            return std::unexpected(std::string(kPoisonedLockText));
        }
        return guard;
    }

    bool is_poisoned() {
        std::lock_guard<std::mutex> hold(mutex_);
        return poisoned_;
    }

    // Test seam: the state an earlier failing holder would leave behind.
    void poison() {
        std::lock_guard<std::mutex> hold(mutex_);
        poisoned_ = true;
    }

  private:
    std::mutex mutex_;
    bool poisoned_ = false;
    T value_{};
};

}  // namespace torlu
