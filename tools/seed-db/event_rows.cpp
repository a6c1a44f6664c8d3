/*
 * Turns one planned event slot into the text columns of a raw_events row, shaped like what the
 * collector writes for each kind of capture. render_event seeds a generator from the fixture seed
 * and the slot's stream and fills the id, time and hook. It then hands an EventContext to one
 * renderer per kind, which fills app_name, window_title, entity_token and payload_json. Every
 * choice in a row is drawn from that one generator in a fixed order, so adding, removing or
 * reordering a draw in a renderer changes the later fields of every row of that kind.
 */
#include "event_rows.h"

#include "ids.h"
#include "random.h"
#include "records/json.h"
#include "vocabulary.h"

namespace torlu::seeder {
namespace {

using words::kSecretMarker;

constexpr std::uint64_t kRowStream = 0x726F770000000000ULL;  // "row"

// The references the renderers share for one render_event call; row is the output they write into.
struct EventContext {
    Random& random;
    const PathStyle& paths;
    const ThreadPlan& thread;
    EventRow& row;
};

// app_index must lie within the list apps_of returns for the thread's kind.
const words::AppInfo& thread_app(const ThreadPlan& thread) {
    return apps_of(thread.kind)[thread.app_index];
}

// Only the exact endings .exe and .EXE count, so "tool" becomes "tool.exe" while "Tool.EXE" is
// kept as it is.
std::string executable_name(std::string_view process) {
    std::string name(process);
    if (!name.ends_with(".exe") && !name.ends_with(".EXE")) {
        name += ".exe";
    }
    return name;
}

// A process keeps its id for the whole fixture, as it would between two reboots.
std::int64_t process_id(std::string_view process) {
    // The pid comes from the name alone, so every row for one process shows the same pid. The
    // result is a multiple of 4 from 1000 to 156996: a hash remainder of 5, for instance, gives
    // 1000 + 20 = 1020.
    return 1000 + static_cast<std::int64_t>(fnv1a(process) % 39000) * 4;
}

// Window titles now and then carry the collector's redaction marker in each of its forms.
std::string secret_title(Random& random) {
    const std::string marker(kSecretMarker);
    const std::string titles[] = {"*" + marker + ".txt - Notepad", marker, "Vault: *" + marker,
                                  "token " + marker + ".txt"};
    // One draw picks each of the four forms with equal chance.
    return titles[random.below(std::size(titles))];
}

std::string window_title(Random& random, const ThreadPlan& thread, const words::AppInfo& app) {
    // One roll decides the title: below 0.04 (4%) it is empty, from 0.04 to 0.06 (2%) it is
    // redacted, and otherwise (94%) it is the thread's subject plus the app's title suffix.
    const double roll = random.unit();
    if (roll < 0.04) {
        return "";
    }
    if (roll < 0.06) {
        return secret_title(random);
    }
    return thread.subject + std::string(app.suffix);
}

bool is_web_address(std::string_view location) {
    return location.starts_with("http://") || location.starts_with("https://");
}

std::string host_of(std::string_view url) {
    const auto scheme = url.find("://");
    std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
    return std::string(rest.substr(0, rest.find('/')));
}

std::string_view page_title(std::string_view url) {
    // Returns the title of the first kWebPages entry whose path and host both occur anywhere in
    // the URL. When nothing matches it returns an empty view, which render_browser replaces with
    // the host.
    for (const auto& page : words::kWebPages) {
        if (url.find(page.path) != std::string_view::npos &&
            url.find(page.host) != std::string_view::npos) {
            return page.title;
        }
    }
    return {};
}

// A location of the thread of the wanted sort (web address or path), or nothing.
const std::string* thread_location(Random& random, const ThreadPlan& thread, bool web) {
    const std::size_t count = thread.locations.size();
    if (count == 0) {
        return nullptr;
    }
    // The scan starts at a random index and wraps around: with 3 locations and start 2, the order
    // is 2, 0, 1. A draw is made whenever the thread has any location, even if none is of the
    // wanted sort.
    const std::size_t start = static_cast<std::size_t>(random.below(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& candidate = thread.locations[(start + i) % count];
        if (is_web_address(candidate) == web) {
            return &candidate;
        }
    }
    // The pointers returned above point into thread.locations, so they stay valid only while that
    // plan lives.
    return nullptr;
}

// Gives the pid and executable of the self-window's app, and sets no entity token.
void render_self_window(EventContext& context) {
    const auto& self = context.random.pick(words::kSelfWindows);
    context.row.app_name = std::string(self.app);
    context.row.window_title = std::string(self.title);
    context.row.payload_json = to_compact_text(
        Json{{"pid", process_id(self.app)}, {"process", executable_name(self.app)}});
}

// Shared by the active-window and accessibility hooks. Accessibility rows describe a control and
// whether it has focus; the others name a monitor, 1 or 2.
void render_window(EventContext& context, bool accessibility) {
    Random& random = context.random;
    // The application's own windows, which the views must leave out.
    if (random.chance(0.008)) {
        render_self_window(context);
        return;
    }
    // 85% of windows belong to the thread's own app and the rest to a shell app.
    const words::AppInfo& app =
        random.chance(0.85) ? thread_app(context.thread) : random.pick(words::kShellApps);
    context.row.app_name = std::string(app.process);
    context.row.window_title = window_title(random, context.thread, app);
    // Half of the windows get a token built from a fresh random value, so unlike URL and file
    // tokens it is not tied to what the window shows.
    if (random.chance(0.5)) {
        context.row.entity_token = "win_" + hex_digits(random.next(), 8);
    }
    Json payload{{"pid", process_id(app.process)}, {"process", executable_name(app.process)}};
    if (accessibility) {
        static constexpr std::string_view kControls[] = {"Edit", "Document", "Button", "TabItem",
                                                         "ListItem"};
        payload["control"] = std::string(kControls[random.below(std::size(kControls))]);
        payload["focused"] = random.chance(0.9);
    } else {
        payload["monitor"] = random.between(1, 2);
    }
    context.row.payload_json = to_compact_text(payload);
}

// Browser rows try the thread's own web address 70% of the time. Otherwise, or when the thread has
// none, they use a random kWebPages entry with its listed title.
void render_browser(EventContext& context) {
    Random& random = context.random;
    const words::AppInfo& app = random.pick(words::kBrowserApps);
    context.row.app_name = std::string(app.process);

    // thread_location is called, and so draws, only when the 70% chance succeeds.
    const std::string* location =
        random.chance(0.7) ? thread_location(random, context.thread, true) : nullptr;
    std::string url;
    std::string title;
    if (location) {
        url = *location;
        title = std::string(page_title(url));
        if (title.empty()) {
            title = host_of(url);
        }
    } else {
        const auto& page = random.pick(words::kWebPages);
        url = "https://" + std::string(page.host) + std::string(page.path);
        title = std::string(page.title);
    }
    // The token is hashed from the URL, so every visit to one address shares it. It is set even on
    // new-tab rows, whose payload carries no URL.
    context.row.entity_token = "url_" + hex_digits(fnv1a(url), 12);

    // This roll gives three cases: below 0.02 a new-tab row, from 0.02 to 0.05 a URL without a
    // domain key, and from 0.05 up both keys.
    const double roll = random.unit();
    Json payload{{"tab_id", random.between(100, 2'000'000)}};
    if (roll < 0.02) {
        // A new-tab page: the extension reports no address.
        payload["domain"] = "newtab";
        context.row.window_title = "New Tab";
        context.row.payload_json = to_compact_text(payload);
        return;
    }
    payload["url"] = url;
    if (roll >= 0.05) {
        payload["domain"] = host_of(url);
    }
    const bool form_page = url.find("/expenses/new") != std::string::npos;
    // Pages whose URL contains "/expenses/new" have an unsaved form 60% of the time; other pages
    // have one 4% of the time.
    payload["dirty_form"] = random.chance(form_page ? 0.6 : 0.04);
    context.row.window_title = random.chance(0.03) ? std::string() : title;
    context.row.payload_json = to_compact_text(payload);
}

std::string file_name_of(std::string_view path) {
    const auto separator = path.find_last_of("\\/");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

// The thread's location is looked up, and a draw is made, before the 2% redacted-desktop roll,
// even when that roll wins. Without a non-web location, the path is a random document under
// Documents.
void render_file(EventContext& context) {
    Random& random = context.random;
    const std::string* location = thread_location(random, context.thread, false);
    std::string path;
    if (random.chance(0.02)) {
        path = context.paths.under_home("dana",
                                        {"Desktop", "*" + std::string(kSecretMarker) + ".txt"});
    } else if (location) {
        path = *location;
    } else {
        path = context.paths.under_home("dana", {"Documents", random.pick(words::kDocuments)});
    }
    const words::AppInfo& app =
        random.chance(0.5) ? words::kOfficeApps.back() : thread_app(context.thread);
    context.row.app_name = std::string(app.process);
    context.row.window_title =
        random.chance(0.2) ? std::string() : file_name_of(path) + std::string(app.suffix);
    // The token is hashed from the full path, so one file has the same token in every row.
    context.row.entity_token = "file_" + hex_digits(fnv1a(path), 12);

    // The collector has written both key names over its versions.
    static constexpr std::string_view kChanges[] = {"modified", "modified", "created", "renamed"};
    // "modified" is listed twice, so it comes half the time, and "created" and "renamed" a quarter
    // each.
    Json payload{{"change", std::string(kChanges[random.below(std::size(kChanges))])}};
    // 70% of rows use file_path with a size from 120 to 8,000,000 bytes; the rest use path and
    // carry no size.
    if (random.chance(0.7)) {
        payload["file_path"] = path;
        payload["size_bytes"] = random.between(120, 8'000'000);
    } else {
        payload["path"] = path;
    }
    context.row.payload_json = to_compact_text(payload);
}

// Clipboard rows are filed under the source app: the thread's app 60% of the time, otherwise a
// browser. The target is an editor or a chat app with equal chance.
void render_clipboard(EventContext& context) {
    Random& random = context.random;
    const words::AppInfo& source =
        random.chance(0.6) ? thread_app(context.thread) : random.pick(words::kBrowserApps);
    const words::AppInfo& target =
        random.chance(0.5) ? random.pick(words::kEditorApps) : random.pick(words::kChatApps);
    context.row.app_name = std::string(source.process);

    // The same split as window_title, but with 3% empty, 3% redacted, and the source app's suffix
    // otherwise.
    const double title_roll = random.unit();
    if (title_roll < 0.03) {
        context.row.window_title = "";
    } else if (title_roll < 0.06) {
        context.row.window_title = secret_title(random);
    } else {
        context.row.window_title = context.thread.subject + std::string(source.suffix);
    }

    Json payload{{"source_app", std::string(source.process)}};
    // 5% of transfers have no target_app.
    if (random.chance(0.95)) {
        payload["target_app"] = std::string(target.process);
    }
    const auto length = random.between(3, 4000);
    // Mostly text, as the views read it; older collector builds wrote a number.
    if (random.chance(0.9)) {
        payload["char_length"] = std::to_string(length);
    } else {
        payload["char_length"] = length;
    }
    // Transfers out of the application's own windows, which the views must leave out.
    const double self_roll = random.unit();
    // Below 0.01, only the payload's source_app changes. From 0.01 to 0.02, the row's app and
    // title change while source_app stays the real source.
    if (self_roll < 0.01) {
        payload["source_app"] = "orvane-torlu-desktop";
    } else if (self_roll < 0.02) {
        context.row.app_name = "OrvaneTorlu.Collector.exe";
        context.row.window_title = "TORLU Tray";
    }
    context.row.payload_json = to_compact_text(payload);
}

}  // namespace

EventRow render_event(std::uint64_t seed, std::size_t position, const EventSlot& slot,
                      const ThreadPlan& thread, const PathStyle& paths) {
    // Slots with equal stream values would get identical draws, because the generator depends only
    // on the seed and the stream.
    Random random = Random::for_stream(seed, kRowStream + slot.stream);
    EventRow row;
    row.event_id = event_id(position);
    row.ts_utc = slot.ts;
    row.source_hook = std::string(source_hook(slot.kind));
    EventContext context{random, paths, thread, row};
    // A kind not handled below leaves app_name, window_title, entity_token and payload_json empty.
    switch (slot.kind) {
        case EventKind::active_window:
            render_window(context, false);
            break;
        case EventKind::accessibility:
            render_window(context, true);
            break;
        case EventKind::browser:
            render_browser(context);
            break;
        case EventKind::file:
            render_file(context);
            break;
        case EventKind::clipboard:
            render_clipboard(context);
            break;
    }
    return row;
}

}  // namespace torlu::seeder
