/*
 * Plans each fixture thread: its kind, application, title, locations, scores, texts and time span,
 * from which the `work_threads` rows and the event generator's input are built. plan_threads calls
 * plan_thread once per index. plan_thread keys a fresh Random on the seed and index, then draws a
 * kind by weight and picks the application. It hands the thread to that kind's planner, may
 * overwrite the title with a secret or self-window variant, then draws scores, texts and timing.
 * Every helper takes draws from the same Random in turn, so adding or reordering a draw changes
 * every later value of that thread.
 */
#include "thread_plan.h"

#include <algorithm>
#include <cmath>

#include "ids.h"
#include "random.h"
#include "time_model.h"

namespace torlu::seeder {
namespace {

using words::kSecretMarker;

// Each thread's stream key is this base plus its index, so thread i draws the same values whatever
// `threads` is set to and whatever the other threads draw.
constexpr std::uint64_t kThreadStream = 0x7468726561640000ULL;  // "thread"

// Every n-th thread (from its offset on) carries a title of the application's own windows, or a
// secret marker, so the views' self-exclusion and redaction paths always have rows to work on.
constexpr std::size_t kSelfEvery = 40;
constexpr std::size_t kSelfOffset = 7;
// 25 and 40 share the factor 5, and secret indices are 1 mod 5 while self indices are 2 mod 5, so
// no thread gets both; with the default 200 threads that makes 8 secret threads (11, 36, … 186)
// and 5 self threads (7, 47, … 167).
constexpr std::size_t kSecretEvery = 25;
constexpr std::size_t kSecretOffset = 11;

struct KindInfo {
    ThreadKind kind;
    std::string_view category;
    double weight;
};

// The three categories the views label, and a few the collector writes that they call "App".
constexpr KindInfo kKinds[] = {
    {ThreadKind::engineering, "engineering", 0.30},
    {ThreadKind::local_files, "local_files", 0.22},
    {ThreadKind::browser_tabs, "browser_tabs", 0.25},
    {ThreadKind::communication, "communication", 0.10},
    {ThreadKind::design, "design", 0.05},
    {ThreadKind::general, "general", 0.08},
};

std::string_view user(Random& random) {
    return random.pick(words::kUsers);
}

std::string web_address(Random& random, const words::WebPage& page) {
    std::string host(page.host);
    if (random.chance(0.1) && !host.starts_with("www.") && !host.starts_with("localhost")) {
        host = "www." + host;
    }
    const bool local = host.starts_with("localhost");
    std::string address = (local ? "http://" : "https://") + host + std::string(page.path);
    if (random.chance(0.15)) {
        // A path that already holds a query, such as `/?surface=tray`, gets `&utm_source=desktop`;
        // `/w/cpp/utility/expected` would get `?utm_source=desktop`.
        address += (address.find('?') == std::string::npos ? "?" : "&");
        address += "utm_source=desktop";
    }
    return address;
}

std::string source_path(Random& random, const PathStyle& paths, std::string_view owner,
                        std::string_view repo) {
    const std::string_view folder = random.pick(words::kSourceFolders);
    return paths.under_home(owner,
                            {"source/repos", repo, folder, random.pick(words::kSourceFiles)});
}

// The owner is drawn once and reused, so all of the thread's files and its console title sit under
// one home; the subject's file is drawn apart from the location files.
void plan_engineering(Random& random, const PathStyle& paths, ThreadPlan& thread) {
    const std::string_view owner = user(random);
    const std::string repo(random.pick(words::kRepos));
    const std::string file(random.pick(words::kSourceFiles));
    const std::string topic(random.pick(words::kTopics));
    thread.subject = file + " - " + repo;
    switch (random.below(4)) {
        case 0:
            thread.title =
                thread.subject + std::string(apps_of(thread.kind)[thread.app_index].suffix);
            break;
        case 1:
            thread.title = "Fix " + topic + " in " + repo;
            break;
        case 2:
            // A running build's console: titled with the executable's full path.
            thread.title =
                paths.under_home(owner, {"source/repos", repo, "bin/Release", repo}) + ".exe";
            break;
        default:
            thread.title = "PR #" + std::to_string(random.between(100, 999)) + ": " + topic + " (" +
                           repo + ")";
            break;
    }
    // One to six source files, then zero to two pages taken only from the first six entries of
    // kWebPages.
    const auto files = random.between(1, 6);
    for (std::int64_t i = 0; i < files; ++i) {
        thread.locations.push_back(source_path(random, paths, owner, repo));
    }
    const auto pages = random.between(0, 2);
    for (std::int64_t i = 0; i < pages; ++i) {
        thread.locations.push_back(web_address(random, words::kWebPages[random.below(6)]));
    }
}

void plan_local_files(Random& random, const PathStyle& paths, ThreadPlan& thread) {
    const std::string_view owner = user(random);
    const std::string folder(random.pick(words::kDocumentFolders));
    const std::string document(random.pick(words::kDocuments));
    thread.subject = document;
    switch (random.below(3)) {
        case 0:
            thread.title = document;
            break;
        case 1:
            thread.title = document + std::string(apps_of(thread.kind)[thread.app_index].suffix);
            break;
        default:
            // Long enough that the views show only the file name.
            thread.title =
                paths.under_home(owner, {folder, "Archive/2024/Quarterly reviews", document});
            break;
    }
    // Zero to seven files, the first always the titled document, so a thread that draws zero has a
    // document title but no locations.
    const auto count = random.between(0, 7);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string_view name =
            i == 0 ? std::string_view(document) : random.pick(words::kDocuments);
        thread.locations.push_back(paths.under_home(owner, {folder, name}));
    }
}

void plan_browser_tabs(Random& random, ThreadPlan& thread) {
    const auto& page = random.pick(words::kWebPages);
    thread.subject = std::string(page.title);
    thread.title = random.chance(0.5) ? std::string(page.title)
                                      : "Research: " + std::string(random.pick(words::kTopics));
    const auto count = random.between(1, 8);
    // The first location is always the page the subject came from; later ones may repeat it or
    // each other.
    thread.locations.push_back(web_address(random, page));
    for (std::int64_t i = 1; i < count; ++i) {
        thread.locations.push_back(web_address(random, random.pick(words::kWebPages)));
    }
}

void plan_communication(Random& random, const PathStyle& paths, ThreadPlan& thread) {
    const std::string person(random.pick(words::kPeople));
    const std::string topic(random.pick(words::kTopics));
    thread.subject = "Re: " + topic;
    thread.title = "Reply to " + person + " about " + topic;
    if (random.chance(0.6)) {
        // Index 4 is the mail inbox page, so reordering kWebPages changes which page communication
        // threads open.
        thread.locations.push_back(web_address(random, words::kWebPages[4]));
    }
    if (random.chance(0.3)) {
        const std::string_view owner = user(random);
        thread.locations.push_back(
            paths.under_home(owner, {"Downloads", random.pick(words::kDocuments)}));
    }
}

void plan_design(Random& random, const PathStyle& paths, ThreadPlan& thread) {
    thread.subject = "Harbor redesign";
    thread.title = thread.subject + std::string(apps_of(thread.kind)[thread.app_index].suffix);
    // Index 6 is the redesign file page, whose title holds the fixed subject; every design thread
    // has it as its first location.
    thread.locations.push_back(web_address(random, words::kWebPages[6]));
    if (random.chance(0.5)) {
        thread.locations.push_back(paths.under_home(user(random), {"Desktop", "team-photo.png"}));
    }
}

void plan_general(Random& random, const PathStyle& paths, ThreadPlan& thread) {
    const std::string topic(random.pick(words::kTopics));
    thread.subject = topic;
    thread.title = random.chance(0.5) ? "Untitled - Notepad" : topic + " session";
    if (random.chance(0.2)) {
        thread.locations.push_back(
            paths.under_home(user(random), {"Desktop", "meeting-notes.txt"}));
    }
}

void apply_secret(Random& random, const PathStyle& paths, ThreadPlan& thread) {
    const std::string marker(kSecretMarker);
    const std::string titles[] = {
        "Notes *" + marker + ".txt - Notepad",
        marker + " - Bitwarden",
        "deploy key " + marker + ".txt",
        "*" + marker,
    };
    thread.title = titles[random.below(std::size(titles))];
    // Braced initialisers run in order, so user() takes a draw even when a web address is chosen;
    // removing that entry would shift every later draw.
    const std::string locations[] = {
        paths.under_home(user(random), {"Desktop", "*" + marker + ".txt"}),
        "https://api." + marker + "/v1/keys",
        "https://" + marker + "/login",
    };
    thread.locations.insert(thread.locations.begin(),
                            locations[random.below(std::size(locations))]);
}

double one_decimal(double value) {
    return std::round(value * 10.0) / 10.0;
}

void plan_scores(Random& random, ThreadPlan& thread) {
    // Exact bucket edges now and then, so boundary handling is exercised on real-looking data.
    if (random.chance(0.02)) {
        // About 2% land exactly on 35 or 65; the rest get a one-decimal value up to 100.
        thread.priority = random.chance(0.5) ? 35.0 : 65.0;
    } else {
        thread.priority = one_decimal(random.unit() * 100.0);
    }
    thread.stakes_score = one_decimal(random.unit() * 40.0);
    // A quarter of threads get a one-decimal effort between 0 and about 1, the rest up to about
    // 150, so both tiny and large efforts appear.
    thread.effort_score =
        random.chance(0.25) ? one_decimal(random.unit()) : one_decimal(random.unit() * 150.0);
}

// root_goal stays empty for about half the threads and drift_notes for about 65%, so both empty
// and filled texts reach the rows.
void plan_texts(Random& random, ThreadPlan& thread) {
    if (random.chance(0.5)) {
        const std::string topic(random.pick(words::kTopics));
        switch (random.below(3)) {
            case 0:
                thread.root_goal = "Ship the " + topic + " fix before Friday";
                break;
            case 1:
                thread.root_goal = "Send " + std::string(random.pick(words::kPeople)) + " the " +
                                   topic + " summary";
                break;
            default:
                thread.root_goal =
                    "Finish reviewing " + std::string(random.pick(words::kDocuments));
                break;
        }
    }
    if (random.chance(0.35)) {
        thread.drift_notes = std::string(random.pick(words::kDriftNotes));
    }
}

void plan_state(Random& random, ThreadPlan& thread, std::int64_t now) {
    thread.last_active = sample_last_active(random, now);
    // Log-uniform between twenty minutes and ten days.
    const double span = 1200.0 * std::pow(720.0, random.unit());
    // With span = 1200 × 720^u, u = 0 gives 1200 s, u = 1 gives 864000 s (ten days) and u = 0.5
    // about 32200 s (nine hours); the start is then clamped so it never lies before thirty days
    // ahead of now's history edge.
    thread.active_from =
        std::max(now - kHistorySeconds, thread.last_active - static_cast<std::int64_t>(span));

    thread.status = random.chance(0.18) ? "closed" : "open";
    if (thread.status == "open") {
        const double roll = random.unit();
        // Of open threads, 10% are snoozed one hour to seven days ahead and 3% carry a snooze that
        // ended one hour to five days ago; the rest, like closed threads, keep 0.
        if (roll < 0.10) {
            thread.snoozed_until = now + random.between(kHour, 7 * kDay);
        } else if (roll < 0.13) {
            thread.snoozed_until = now - random.between(kHour, 5 * kDay);
        }
    }
    // A few threads get most of the attention; recently touched ones more so.
    thread.activity = 1.0 / (0.03 + random.unit());
    // For u from 0 to 1, activity runs from 33.3 down to about 0.97; threads last active within 48
    // hours of now get triple that weight.
    if (thread.last_active > now - kRecentSeconds) {
        thread.activity *= 3.0;
    }
}

// Order matters: app_index is set before the kind planner reads its suffix, the secret and self
// overrides follow the kind's title, and scores, texts and timing are drawn last from the same
// stream.
ThreadPlan plan_thread(const SeedOptions& options, const PathStyle& paths, std::size_t index) {
    Random random = Random::for_stream(options.seed, kThreadStream + index);
    ThreadPlan thread;
    thread.thread_id = thread_id(index);

    double weights[std::size(kKinds)];
    std::transform(std::begin(kKinds), std::end(kKinds), weights,
                   [](const KindInfo& info) { return info.weight; });
    const KindInfo& kind = kKinds[pick_weighted(random, weights)];
    thread.kind = kind.kind;
    thread.category = std::string(kind.category);
    thread.app_index = static_cast<std::size_t>(random.below(apps_of(thread.kind).size()));

    switch (thread.kind) {
        case ThreadKind::engineering:
            plan_engineering(random, paths, thread);
            break;
        case ThreadKind::local_files:
            plan_local_files(random, paths, thread);
            break;
        case ThreadKind::browser_tabs:
            plan_browser_tabs(random, thread);
            break;
        case ThreadKind::communication:
            plan_communication(random, paths, thread);
            break;
        case ThreadKind::design:
            plan_design(random, paths, thread);
            break;
        case ThreadKind::general:
            plan_general(random, paths, thread);
            break;
    }
    if (index % kSecretEvery == kSecretOffset) {
        apply_secret(random, paths, thread);
    }
    // Cycles through kSelfThreadTitles by index / 40 (index 7 takes entry 0, 47 entry 1, 247 wraps
    // to entry 0); it replaces only the title and takes no draw from the stream.
    if (index % kSelfEvery == kSelfOffset) {
        thread.title = std::string(
            words::kSelfThreadTitles[(index / kSelfEvery) % words::kSelfThreadTitles.size()]);
    }
    plan_scores(random, thread);
    plan_texts(random, thread);
    plan_state(random, thread, options.now);
    return thread;
}

}  // namespace

// ThreadKind::general, and any value outside the enum, falls through to the shell applications.
std::span<const words::AppInfo> apps_of(ThreadKind kind) {
    switch (kind) {
        case ThreadKind::engineering:
            return words::kEditorApps;
        case ThreadKind::local_files:
            return words::kOfficeApps;
        case ThreadKind::browser_tabs:
            return words::kBrowserApps;
        case ThreadKind::communication:
            return words::kChatApps;
        case ThreadKind::design:
            return words::kDesignApps;
        case ThreadKind::general:
            break;
    }
    return words::kShellApps;
}

std::vector<ThreadPlan> plan_threads(const SeedOptions& options, const PathStyle& paths) {
    std::vector<ThreadPlan> threads;
    threads.reserve(options.threads);
    for (std::size_t i = 0; i < options.threads; ++i) {
        threads.push_back(plan_thread(options, paths, i));
    }
    return threads;
}

}  // namespace torlu::seeder
