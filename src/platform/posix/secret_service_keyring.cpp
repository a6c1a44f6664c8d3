/*
 * Keeps one sealing key in the desktop Secret Service through libsecret, found by two fixed
 * attributes. Each public operation goes through within_deadline, which fails at once if a recent
 * call got no answer. Otherwise it builds a KeyringCall: a fresh GCancellable, a timer thread that
 * cancels it when the limit passes or give_up turns true, and a new service connection. Each
 * libsecret call in an operation takes that cancellable, and KeyringCall::failure turns a GError
 * into a KeyringFailure, checking the deadline before any other cause. GLib objects sit in
 * unique_ptr aliases whose deleters release them on every return path.
 */
#include "platform/posix/secret_service_keyring.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace torlu::platform {
namespace {

// Both attribute values are fixed, so store and lookup address the same pair and a stored key is
// found by the next lookup.
constexpr const char* kApplication = "zz.orvane.torlu";
constexpr const char* kPurpose = "credential-sealing-key";

// Static so the pointer handed to libsecret stays valid across calls; the entry with a null name
// ends the attribute list, leaving two string attributes.
const SecretSchema* sealing_key_schema() {
    static const SecretSchema schema = {
        "zz.orvane.torlu.SealingKey",
        SECRET_SCHEMA_NONE,
        {
            {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// Each deleter pairs a GLib or libsecret type with its release call, so every early return below
// frees what was taken; ItemListDeleter also unrefs each listed item.
struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct TableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ItemListDeleter {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
struct ValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using Error = std::unique_ptr<GError, ErrorDeleter>;
using Cancellable = std::unique_ptr<GCancellable, ObjectDeleter>;
using Service = std::unique_ptr<SecretService, ObjectDeleter>;
using Attributes = std::unique_ptr<GHashTable, TableDeleter>;
using ItemList = std::unique_ptr<GList, ItemListDeleter>;
using Value = std::unique_ptr<SecretValue, ValueDeleter>;
using Collection = std::unique_ptr<SecretCollection, ObjectDeleter>;

// Cancels every call made with `cancellable` once `limit` has passed, or once `give_up` reads
// true (looked at every tenth of a second), unless it ends first.
class CancelAfter {
  public:
    CancelAfter(GCancellable* cancellable, std::chrono::milliseconds limit,
                const std::atomic<bool>* give_up)
        : timer_([this, cancellable, limit, give_up](std::stop_token stop) {
              constexpr auto kLookEvery = std::chrono::milliseconds(100);
              const auto until = std::chrono::steady_clock::now() + limit;
              // The local mutex exists only because condition_variable_any needs a lock to wait
              // on; nothing else shares it.
              std::mutex mutex;
              std::unique_lock lock(mutex);
              // The loop ends on a stop request, on give_up, or once the limit has passed, and
              // each pass re-reads the clock.
              while (!stop.stop_requested() && (give_up == nullptr || !*give_up)) {
                  const auto now = std::chrono::steady_clock::now();
                  if (now >= until) {
                      break;
                  }
                  const auto rest = until - now;
                  // The predicate always returns false, so a wait ends only on its timeout or a
                  // stop request. With give_up set, each wait lasts at most 100 ms, so a 5000 ms
                  // limit gives about 50 wake-ups.
                  wake_.wait_for(lock, stop,
                                 give_up == nullptr ? rest
                                                    : std::min<std::chrono::steady_clock::duration>(
                                                          rest, kLookEvery),
                                 [] { return false; });
              }
              // A stop request comes from the jthread's destructor when the call finished first;
              // only otherwise is the call marked expired and cancelled, so a give_up also reads
              // as an expired deadline.
              if (!stop.stop_requested()) {
                  expired_ = true;
                  g_cancellable_cancel(cancellable);
              }
          }) {}
    CancelAfter(const CancelAfter&) = delete;
    CancelAfter& operator=(const CancelAfter&) = delete;

    // Read by failure to tell this timer's cancel apart from one caused by a dismissed prompt.
    bool expired() const { return expired_; }

  private:
    std::condition_variable_any wake_;
    std::atomic<bool> expired_{false};
    std::jthread timer_;  // last: stopped and joined before the rest goes
};

// One call's worth of keyring access: a fresh connection to the service (none is kept, so a
// keyring that restarted is met as it is now) under one deadline.
class KeyringCall {
  public:
    // cancellable_ is declared before deadline_, so it exists when the timer takes its pointer,
    // and on destruction the timer thread is joined before the cancellable is released.
    KeyringCall(std::chrono::milliseconds limit, const std::atomic<bool>* give_up)
        : cancellable_(g_cancellable_new()),
          deadline_(cancellable_.get(), limit, give_up),
          limit_(limit) {}

    GCancellable* cancellable() const { return cancellable_.get(); }

    // Opens a new connection with an encryption session, cancellable by the deadline. The GError
    // is wrapped at once so it is freed on either path, and failure may receive a null error.
    std::expected<Service, KeyringError> open() {
        GError* raw = nullptr;
        Service service(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                 SECRET_SERVICE_OPEN_SESSION, cancellable(), &raw));
        Error error(raw);
        if (!service) {
            return std::unexpected(failure(error.get()));
        }
        return service;
    }

    // The expired check comes first because the timer's cancel shows up as G_IO_ERROR_CANCELLED,
    // which would otherwise read as a dismissed prompt. For example, a D-Bus ServiceUnknown error
    // before the deadline gives NoService with the error's message.
    KeyringError failure(const GError* error) const {
        const std::string text = error != nullptr && error->message != nullptr
                                     ? std::string(error->message)
                                     : std::string("Secret Service failed");
        if (deadline_.expired()) {
            return {KeyringFailure::NotAnswering,
                    "no answer within " + std::to_string(limit_.count()) + " ms"};
        }
        if (error == nullptr) {
            // Refused without a reason: an unlock prompt that was dismissed.
            return {KeyringFailure::Locked, "the keyring refused"};
        }
        if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED) ||
            g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            // Cancelled without our deadline: an unlock prompt was dismissed.
            return {KeyringFailure::Locked, text};
        }
        // Bus errors saying nobody owns the name or it could not be started mean there is no
        // keyring; any other bus error means one exists but failed.
        if (error->domain == G_DBUS_ERROR) {
            switch (error->code) {
                case G_DBUS_ERROR_SERVICE_UNKNOWN:
                case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
                case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
                case G_DBUS_ERROR_SPAWN_FORK_FAILED:
                case G_DBUS_ERROR_SPAWN_FAILED:
                case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
                case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
                case G_DBUS_ERROR_SPAWN_FILE_INVALID:
                    return {KeyringFailure::NoService, text};
                default:
                    // The bus answered for a keyring that broke off or failed mid-way.
                    return {KeyringFailure::NotAnswering, text};
            }
        }
        // Other libsecret errors and I/O time-outs come from a keyring that is present.
        if (error->domain == SECRET_ERROR ||
            g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
            return {KeyringFailure::NotAnswering, text};
        }
        // No session bus to reach at all (none named, none to launch).
        return {KeyringFailure::NoService, text};
    }

  private:
    Cancellable cancellable_;
    CancelAfter deadline_;
    std::chrono::milliseconds limit_;
};

// The table is made without free functions, so it owns neither keys nor values, which point at
// constant strings. Callers pass .get() of a temporary that lives until the end of their call
// expression.
Attributes sealing_key_attributes() {
    Attributes attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("application"),
                        const_cast<char*>(kApplication));
    g_hash_table_insert(attributes.get(), const_cast<char*>("purpose"),
                        const_cast<char*>(kPurpose));
    return attributes;
}

// Yields nothing for a locked item or one whose secret was not loaded. The secret is copied by its
// length, so embedded zero bytes are kept.
std::optional<std::string> secret_of(SecretItem* item) {
    if (secret_item_get_locked(item)) {
        return std::nullopt;
    }
    Value value(secret_item_get_secret(item));
    if (!value) {
        return std::nullopt;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return std::string(bytes, length);
}

}  // namespace

// silent_until_ holds a steady-clock tick count in an atomic, so concurrent calls can read and set
// it without a lock.
std::optional<KeyringError> SecretServiceKeyring::recently_silent() const {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (now < silent_until_.load()) {
        return KeyringError{KeyringFailure::NotAnswering, "the keyring did not answer just now"};
    }
    return std::nullopt;
}

// With a 10 s quiet period, a call that ran out of time at t makes every call before t + 10 s fail
// with NotAnswering without touching the bus.
void SecretServiceKeyring::note_silence() {
    const auto until = std::chrono::steady_clock::now() + quiet_period_;
    silent_until_.store(until.time_since_epoch().count());
}

// Only NotAnswering starts a quiet period; Locked and NoService do not, so the user can unlock and
// retry at once. The KeyringCall is destroyed when this returns, which joins its timer thread.
template <typename Result, typename Body>
Result SecretServiceKeyring::within_deadline(Body body) {
    if (auto silent = recently_silent()) {
        return std::unexpected(*silent);
    }
    KeyringCall call(call_limit_, give_up_);
    Result outcome = body(call);
    if (!outcome && outcome.error().failure == KeyringFailure::NotAnswering) {
        note_silence();
    }
    return outcome;
}

std::expected<std::optional<std::string>, KeyringError> SecretServiceKeyring::lookup() {
    using Result = std::expected<std::optional<std::string>, KeyringError>;
    return within_deadline<Result>([](KeyringCall& call) -> Result {
        auto service = call.open();
        if (!service) {
            return std::unexpected(service.error());
        }
        // Locked items are listed too (by their attributes): "locked" is not "none".
        GError* raw = nullptr;
        // SEARCH_ALL returns every match rather than just one, and LOAD_SECRETS fetches the
        // secrets of unlocked items in the same call.
        ItemList items(secret_service_search_sync(
            service->get(), sealing_key_schema(), sealing_key_attributes().get(),
            static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
            call.cancellable(), &raw));
        Error error(raw);
        if (error) {
            return std::unexpected(call.failure(error.get()));
        }
        // The first item with a readable secret wins; locked items are passed over.
        for (GList* item = items.get(); item != nullptr; item = item->next) {
            if (auto secret = secret_of(SECRET_ITEM(item->data))) {
                return secret;
            }
        }
        // A non-empty list with no readable secret means the key exists but is locked, which is an
        // error. An empty list is a success with no key.
        if (items) {
            return std::unexpected(
                KeyringError{KeyringFailure::Locked, "the sealing key is in a locked collection"});
        }
        return std::optional<std::string>();
    });
}

std::expected<void, KeyringError> SecretServiceKeyring::store(std::string_view secret) {
    using Result = std::expected<void, KeyringError>;
    return within_deadline<Result>([secret](KeyringCall& call) -> Result {
        auto service = call.open();
        if (!service) {
            return std::unexpected(service.error());
        }
        // The secret is sent as text/plain with its length, so it need not end in a zero byte.
        Value value(
            secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
        GError* raw = nullptr;
        const gboolean stored = secret_service_store_sync(
            service->get(), sealing_key_schema(), sealing_key_attributes().get(),
            SECRET_COLLECTION_DEFAULT, "TORLU credential sealing key", value.get(),
            call.cancellable(), &raw);
        Error error(raw);
        // A false result with no GError reaches failure with null, which reports Locked unless the
        // deadline expired.
        if (!stored || error) {
            return std::unexpected(call.failure(error.get()));
        }
        return {};
    });
}

std::expected<void, KeyringError> SecretServiceKeyring::confirm_unlocked() {
    using Result = std::expected<void, KeyringError>;
    return within_deadline<Result>([](KeyringCall& call) -> Result {
        auto service = call.open();
        if (!service) {
            return std::unexpected(service.error());
        }
        GError* raw = nullptr;
        // Looks up the collection behind the default alias without loading its items.
        Collection collection(
            secret_collection_for_alias_sync(service->get(), SECRET_COLLECTION_DEFAULT,
                                             SECRET_COLLECTION_NONE, call.cancellable(), &raw));
        Error error(raw);
        if (error) {
            return std::unexpected(call.failure(error.get()));
        }
        // Without a default collection the secret has no place; one could be made only behind a
        // prompt, so the keyring counts as locked until the user sets one up.
        if (!collection) {
            return std::unexpected(
                KeyringError{KeyringFailure::Locked, "the keyring has no default collection"});
        }
        // Success only when a default collection exists and is unlocked.
        if (secret_collection_get_locked(collection.get())) {
            return std::unexpected(
                KeyringError{KeyringFailure::Locked, "the default collection is locked"});
        }
        return {};
    });
}

}  // namespace torlu::platform
