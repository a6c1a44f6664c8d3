/*
 * Tests the commands that reopen a thread's saved locations or a checkpoint's entries, copy
 * recovery text to the clipboard, and build a handoff brief. Each test seeds thread rows through
 * the fixture's insert and runs a command against a context whose opener and clipboard record what
 * they were given. It then checks the command's answer, the opened targets and the clipboard
 * writes. Failures are injected by setting fail_with on the recording opener or clipboard, or by
 * passing another opener through with_opener. Opened targets are compared as sorted lists because
 * locations open a few at a time, while summary texts keep the stored order.
 */
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "records/json.h"
#include "store/restore/handoff.h"
#include "store/restore/open_locations.h"
#include "store/restore/restore_snapshot.h"
#include "store/restore/restore_workspace.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

using testing::ThreadRow;

// A JSON array of the given texts.
std::string json_list(const std::vector<std::string>& items) {
    // Builds the text that the tests store in a thread's location_uris column, so each location
    // reaches the commands as one JSON string element.
    return to_compact_text(Json(items));
}

// Locations are opened a few at a time, so the opener sees them in no fixed order.
std::vector<std::string> sorted(std::vector<std::string> texts) {
    // Takes a copy and sorts it, so two lists compare equal whatever the order of opening. It is a
    // sort, not a set: duplicates still count, so {"b","a","a"} never equals {"a","b"}.
    std::ranges::sort(texts);
    return texts;
}

// The collector's redaction marker stands where a secret was: what holds it names nothing the
// opener could show, even where a file of that very name exists.
constexpr std::string_view kRedactedAddress = "https://[REDACTED_SECRET]/login";

// Fixture adding real and absent files under the test folder, and a context that differs from the
// test one only in its opener.
class RestoreTest : public testing::WorkMemoryFixture {
  protected:
    // A real file under the test folder.
    std::string existing_file(const std::string& name) {
        // create_directories makes the files folder on the first call and does nothing after that.
        // The single byte written makes the file exist for the commands' existence checks.
        const auto path = ctx.dir / "files" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path.string();
    }
    // Nothing ever creates the gone folder, so this path never exists and the commands must treat
    // it as missing.
    std::string missing_file(const std::string& name) { return (ctx.dir / "gone" / name).string(); }
    // The test context with another opener.
    Context with_opener(platform::Opener& opener) {
        const Context& c = ctx.context;
        // Every member but the opener is taken from the test context, in Context's member order,
        // so the recording clipboard still sees the writes.
        return Context{c.env,  c.clock,     c.database,      c.state, c.shell,
                       opener, c.clipboard, c.process_probe, c.cloud};
    }
};

// Twelve locations are stored, but only the first ten open and restoredCount is 10. The summary
// still lists all twelve, so what was not opened can be found by hand.
TEST_F(RestoreTest, WorkspaceOpensTheFirstTenLocationsAndListsThemAll) {
    std::vector<std::string> locations;
    for (int i = 1; i <= 12; ++i) {
        locations.push_back("https://site" + std::to_string(i) + ".example/");
    }
    insert(ThreadRow{.id = "t1",
                     .title = "Launch plan",
                     .root_goal = "Ship v2",
                     .drift_notes = "Email pending",
                     .location_uris = json_list(locations)});
    // The snapshot id shows in the recovery header in parentheses, as "(snap_001)".
    auto result = restore_workspace(ctx.context, "t1", "snap_001");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(sorted(ctx.opener.opened),
              sorted(std::vector<std::string>(locations.begin(), locations.begin() + 10)));
    EXPECT_EQ(result->threadId, "t1");
    EXPECT_EQ(result->restoredCount, 10u);
    EXPECT_TRUE(result->clipboardCopied);
    std::string all;
    // Puts ", " only before the second and later locations, matching how the summary joins them.
    for (const auto& location : locations) {
        all += (all.empty() ? "" : ", ") + location;
    }
    const std::string expected =
        "[TORLU recovery (snap_001)] Launch plan\nRoot Goal: Ship v2\nDrift Notes: Email "
        "pending\nLocations: " +
        all;
    EXPECT_EQ(result->summary, expected);
    EXPECT_EQ(ctx.clipboard.writes, std::vector<std::string>{expected});
}

// The title keeps its surrounding spaces and the one-space goal stays as it is. Only the unset
// drift notes become "(none)". No locations means an empty list after "Locations: ", with a count
// of 0 and no failure.
TEST_F(RestoreTest, RecoveryTextMarksEmptyFieldsAndKeepsStoredTexts) {
    insert(ThreadRow{.id = "t1", .title = "  C:\\work\\tool.exe  ", .root_goal = " "});
    auto result = restore_workspace(ctx.context, "t1", std::nullopt);
    ASSERT_TRUE(result);
    // The stored title, not the display title; an all-blank goal is not "(none)".
    EXPECT_EQ(result->summary,
              "[TORLU recovery]   C:\\work\\tool.exe  \nRoot Goal:  \nDrift Notes: (none)\n"
              "Locations: ");
    EXPECT_EQ(result->restoredCount, 0u);
    EXPECT_TRUE(ctx.opener.opened.empty());
}

// Of the two locations, only the file opens, so the count is 1. The failed clipboard write only
// clears clipboardCopied and the restore still succeeds.
TEST_F(RestoreTest, SomeFailedOpensAndAFailedClipboardAreOnlyCounted) {
    const std::string file = existing_file("a.txt");
    insert(ThreadRow{.id = "t1", .location_uris = json_list({file, "https://x.example/"})});
    // Refuses the web address only.
    struct PathsOnlyOpener final : platform::Opener {
        std::expected<void, std::string> open(std::string_view target) override {
            if (target.starts_with("https://")) {
                return std::unexpected("no browser");
            }
            return {};
        }
    } opener;
    ctx.clipboard.fail_with = "clipboard busy";
    Context context = with_opener(opener);
    auto result = restore_workspace(context, "t1", std::nullopt);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->restoredCount, 1u);
    EXPECT_FALSE(result->clipboardCopied);
}

// Error texts: with two saved locations the answer says "none of the 2"; with one it says "the
// saved location did not open". The clipboard sentence is added only while the clipboard write
// succeeds.
TEST_F(RestoreTest, RestoresThatOpenNothingAreFailuresThatSaySo) {
    const std::string file = existing_file("a.txt");
    insert(ThreadRow{.id = "two", .location_uris = json_list({file, "https://x.example/"})});
    insert(ThreadRow{.id = "gone", .location_uris = json_list({missing_file("old.md")})});
    insert(ThreadRow{.id = "empty", .title = "Nothing saved"});
    insert(
        ThreadRow{.id = "redacted", .location_uris = json_list({std::string(kRedactedAddress)})});
    const std::string cause =
        " Files may have been moved or deleted, or no app is set to open them.";
    const std::string on_clipboard =
        " The thread's notes and every location are on your clipboard to find them by hand.";

    // The opener's own message never appears in the answer; the command words the failure itself.
    ctx.opener.fail_with = "xdg-open failed with exit status 4";
    const std::string two = "Nothing could be reopened: none of the 2 saved locations opened.";
    EXPECT_EQ(restore_workspace(ctx.context, "two", std::nullopt).error(),
              two + cause + on_clipboard);
    EXPECT_EQ(resume_thread(ctx.context, "two").error(), two + cause + on_clipboard);
    // The recovery text still went to the clipboard, as the answer says.
    EXPECT_TRUE(ctx.clipboard.writes.back().starts_with("[TORLU recovery] two\n"));

    ctx.opener.fail_with.reset();
    ctx.clipboard.fail_with = "clipboard busy";
    // The clipboard is failing from here on, so these two answers end at the cause, with no
    // clipboard sentence.
    EXPECT_EQ(restore_workspace(ctx.context, "gone", std::nullopt).error(),
              "Nothing could be reopened: the saved location did not open." + cause);
    // A redacted address is never handed to the browser, so it never counts as reopened.
    ctx.opener.opened.clear();
    EXPECT_EQ(restore_workspace(ctx.context, "redacted", std::nullopt).error(),
              "Nothing could be reopened: the saved location did not open." + cause);
    EXPECT_TRUE(ctx.opener.opened.empty());

    // A thread with no locations had nothing to reopen: that is no failure.
    auto empty = restore_workspace(ctx.context, "empty", std::nullopt);
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(empty->restoredCount, 0u);

    // A checkpoint whose entries did not open and whose thread opened nothing either.
    ctx.clipboard.fail_with.reset();
    // None of the checkpoint's two entries exists and the thread "empty" has no locations, so the
    // answer counts the two checkpoint entries. The clipboard works again, so its sentence is
    // back.
    EXPECT_EQ(
        restore_snapshot(ctx.context, {missing_file("x.md"), missing_file("y.md")},
                         std::string("empty"), std::nullopt)
            .error(),
        "Nothing could be reopened: none of the 2 saved locations opened." + cause + on_clipboard);
}

// Five stored locations hold three distinct texts; two addresses differ only in case and both
// open. Distinctness is by exact text, so the count is 3 while the summary keeps all five.
TEST_F(RestoreTest, EachDistinctLocationOpensOnceAndCountsOnce) {
    const std::string file = existing_file("a.txt");
    insert(ThreadRow{.id = "t1",
                     .location_uris = json_list({file, "https://x.example/", file,
                                                 "https://x.example/", "https://X.example/"})});
    auto workspace = restore_workspace(ctx.context, "t1", std::nullopt);
    ASSERT_TRUE(workspace) << workspace.error();
    EXPECT_EQ(sorted(ctx.opener.opened),
              sorted({file, "https://x.example/", "https://X.example/"}));
    EXPECT_EQ(workspace->restoredCount, 3u);
    // The text lists the locations as stored.
    EXPECT_TRUE(workspace->summary.ends_with(file + ", https://x.example/, " + file +
                                             ", https://x.example/, https://X.example/"));

    ctx.opener.opened.clear();
    // Entries are trimmed before duplicates are dropped. " "+file and file+"\n" become one entry,
    // so two items are reopened and the summary lists each once, in the order given.
    auto snapshot = restore_snapshot(ctx.context, {" " + file, file + "\n", "https://x.example/"},
                                     std::nullopt, std::nullopt);
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_EQ(sorted(ctx.opener.opened), sorted({file, "https://x.example/"}));
    EXPECT_EQ(snapshot->summary,
              "[TORLU snapshot] Reopened 2 item(s): " + file + ", https://x.example/");
}

// Holds every call until `wanted` calls are in flight at once (or a generous time passed, so a
// restore that opens one at a time fails the test instead of hanging it).
class GatedOpener final : public platform::Opener {
  public:
    explicit GatedOpener(std::size_t wanted) : wanted_(wanted) {}
    // Each call raises in_flight_ and records the peak. The call that brings in_flight_ up to
    // wanted_ releases every waiter, and released_ never resets, so later calls pass at once. With
    // wanted_ at 3, the first two calls block until the third arrives.
    std::expected<void, std::string> open(std::string_view) override {
        std::unique_lock hold(mutex_);
        most_at_once_ = std::max(most_at_once_, ++in_flight_);
        if (in_flight_ >= wanted_) {
            released_ = true;
            released_changed_.notify_all();
        }
        // wait_for returns false only when 20 seconds pass with released_ still false, that is,
        // when the restore never had wanted_ calls in flight together.
        if (!released_changed_.wait_for(hold, std::chrono::seconds(20),
                                        [&] { return released_; })) {
            released_ = true;  // the wait ran out: every later call goes through at once
        }
        --in_flight_;
        ++calls_;
        return {};
    }
    std::size_t most_at_once() const {
        // The lock is needed because opens run on other threads; the mutable mutex lets const
        // readers take it.
        std::lock_guard hold(mutex_);
        return most_at_once_;
    }
    std::size_t calls() const {
        std::lock_guard hold(mutex_);
        return calls_;
    }

  private:
    const std::size_t wanted_;
    mutable std::mutex mutex_;
    std::condition_variable released_changed_;
    std::size_t in_flight_ = 0;
    std::size_t most_at_once_ = 0;
    std::size_t calls_ = 0;
    bool released_ = false;
};

// The peak must equal kOpensAtOnce exactly. If fewer opens run together, the gate times out and
// the peak stays lower. If more run together, the peak goes over the limit.
TEST_F(RestoreTest, SlowOpenersRunAFewAtATime) {
    std::vector<std::string> locations;
    for (int i = 1; i <= 10; ++i) {
        locations.push_back("https://site" + std::to_string(i) + ".example/");
    }
    insert(ThreadRow{.id = "t1", .location_uris = json_list(locations)});
    GatedOpener opener(kOpensAtOnce);
    Context context = with_opener(opener);
    auto result = restore_workspace(context, "t1", std::nullopt);
    ASSERT_TRUE(result) << result.error();
    // Passing here also shows all ten calls returned, so the gate released or timed out rather
    // than hanging.
    EXPECT_EQ(opener.most_at_once(), kOpensAtOnce);
    EXPECT_EQ(opener.calls(), 10u);
    EXPECT_EQ(result->restoredCount, 10u);
}

// Of the ten, only the existing local file and the plain web address open. Absent drive and share
// paths, the missing file, and every text holding the redaction marker are skipped, even a file
// that exists under such a name.
TEST_F(RestoreTest, WorkspaceCountsOnlyLocationsThatExistAndOpened) {
    const std::vector<std::string> locations = {
        "C:\\Users\\me\\plan.docx",
        existing_file("plan.md"),
        "D:\\work\\",
        "C:\\x.txt",
        "https://x.example/",
        missing_file("old.md"),
        "\\\\server\\share\\a.xlsx",
        std::string(kRedactedAddress),
        "http://intranet.[REDACTED_SECRET]/",
        existing_file("[REDACTED_SECRET].txt"),
    };
    insert(ThreadRow{.id = "t1", .location_uris = json_list(locations)});
    auto result = restore_workspace(ctx.context, "t1", std::nullopt);
    ASSERT_TRUE(result);
    EXPECT_EQ(sorted(ctx.opener.opened), sorted({locations[1], locations[4]}));
    EXPECT_EQ(result->restoredCount, 2u);
    // The text still names every location, so none is lost to the user.
    EXPECT_NE(result->summary.find(locations[0]), std::string::npos);
}

// Thread ids are matched exactly: a case change, a trailing space or an empty id finds no row. The
// lookup fails before any open or clipboard write.
TEST_F(RestoreTest, UnknownThreadOpensNothingAndFails) {
    insert(ThreadRow{.id = "t1", .location_uris = R"(["https://x.example/"])"});
    EXPECT_EQ(restore_workspace(ctx.context, "T1", std::nullopt).error(), "Query returned no rows");
    EXPECT_EQ(resume_thread(ctx.context, "t1 ").error(), "Query returned no rows");
    EXPECT_EQ(copy_thread_context(ctx.context, "").error(), "Query returned no rows");
    EXPECT_TRUE(ctx.opener.opened.empty());
    EXPECT_TRUE(ctx.clipboard.writes.empty());
}

// A list with a non-string element is read as no locations at all, so the stored file path is
// dropped.
TEST_F(RestoreTest, ResumeAnswersTheRecoveryTextAndCopyOpensNothing) {
    insert(ThreadRow{.id = "t1", .title = "Notes", .location_uris = R"(["D:\\n.md", 3])"});
    auto resumed = resume_thread(ctx.context, "t1");
    ASSERT_TRUE(resumed);
    // A list that is not all strings counts as no locations.
    const std::string text =
        "[TORLU recovery] Notes\nRoot Goal: (none)\nDrift Notes: (none)\nLocations: ";
    EXPECT_EQ(*resumed, text);

    ctx.opener.opened.clear();
    // Copying writes the same recovery text to the clipboard and opens nothing. Unlike a restore,
    // a clipboard failure here makes the command fail with the clipboard's own message.
    auto copied = copy_thread_context(ctx.context, "t1");
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, text);
    EXPECT_TRUE(ctx.opener.opened.empty());
    EXPECT_EQ(ctx.clipboard.writes.back(), text);

    ctx.clipboard.fail_with = "clipboard busy";
    EXPECT_EQ(copy_thread_context(ctx.context, "t1").error(), "clipboard busy");
}

// Nine existing files are given and the first eight open, in the order given. With no thread,
// threadId is empty.
TEST_F(RestoreTest, SnapshotOpensUpToEightReachableEntries) {
    std::vector<std::string> uris;
    for (int i = 1; i <= 9; ++i) {
        uris.push_back(existing_file("f" + std::to_string(i) + ".txt"));
    }
    auto result = restore_snapshot(ctx.context, uris, std::nullopt, std::nullopt);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(sorted(ctx.opener.opened),
              sorted(std::vector<std::string>(uris.begin(), uris.begin() + 8)));
    EXPECT_EQ(result->restoredCount, 8u);
    EXPECT_EQ(result->threadId, "");
    EXPECT_TRUE(result->summary.starts_with("[TORLU snapshot] Reopened 8 item(s): " + uris[0] +
                                            ", " + uris[1]));
}

// Entries are trimmed of tabs and spaces. The blank, missing and absent drive-path entries are
// skipped, while a folder and an address without a trailing slash open. The ninth entry does not
// open though only four open before it, so the cap of eight falls on the entries as given, blank
// and missing ones included.
TEST_F(RestoreTest, SnapshotTrimsEntriesAndSkipsBlankAndMissingOnes) {
    const std::string file = existing_file("kept.txt");
    const std::string folder = (ctx.dir / "files").string();
    const std::vector<std::string> uris = {"   ",
                                           missing_file("a.txt"),
                                           "\t" + file + " ",
                                           "https://x.example/a",
                                           folder,
                                           std::string("C:\\nowhere\\b.txt"),
                                           "http://y.example",
                                           "",
                                           "https://late.example/"};
    // threadId echoes "t9", which has no row, so a snapshot that opened something never looks the
    // thread up.
    auto result = restore_snapshot(ctx.context, uris, std::string("t9"), std::string("snap_003"));
    ASSERT_TRUE(result);
    const std::vector<std::string> opened = {file, "https://x.example/a", folder,
                                             "http://y.example"};
    EXPECT_EQ(sorted(ctx.opener.opened), sorted(opened));
    EXPECT_EQ(result->threadId, "t9");
    EXPECT_EQ(result->restoredCount, 4u);
    const std::string summary = "[TORLU snapshot snap_003] Reopened 4 item(s): " + file +
                                ", https://x.example/a, " + folder + ", http://y.example";
    EXPECT_EQ(result->summary, summary);
    EXPECT_TRUE(result->clipboardCopied);
    EXPECT_EQ(ctx.clipboard.writes, std::vector<std::string>{summary});
}

// When no checkpoint entry opens, the thread's own locations are restored and the answer is its
// recovery text, with the snapshot id in the header.
TEST_F(RestoreTest, SnapshotWithNothingOpenedFallsBackToTheWorkspace) {
    insert(ThreadRow{.id = "t1", .title = "Plan", .location_uris = R"(["https://p.example/"])"});
    const std::vector<std::string> nothing = {" ", missing_file("x.txt")};
    const std::vector<std::string> redacted = {" " + std::string(kRedactedAddress),
                                               "https://[REDACTED_SECRET]/"};

    auto fallback =
        restore_snapshot(ctx.context, nothing, std::string("t1"), std::string("snap_002"));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(ctx.opener.opened, std::vector<std::string>{"https://p.example/"});
    EXPECT_TRUE(fallback->summary.starts_with("[TORLU recovery (snap_002)] Plan\n"));

    // Redacted entries are left out as missing ones are: the thread's own locations open.
    ctx.opener.opened.clear();
    auto instead = restore_snapshot(ctx.context, redacted, std::string("t1"), std::nullopt);
    ASSERT_TRUE(instead) << instead.error();
    EXPECT_EQ(ctx.opener.opened, std::vector<std::string>{"https://p.example/"});
    EXPECT_EQ(instead->restoredCount, 1u);
    // With no thread to fall back on, both redacted entries count as saved but not opened. The
    // opener list stays at one entry.
    EXPECT_EQ(restore_snapshot(ctx.context, redacted, std::nullopt, std::nullopt).error(),
              "Nothing could be reopened: none of the 2 saved locations opened. Files may have "
              "been moved or deleted, or no app is set to open them.");
    EXPECT_EQ(ctx.opener.opened.size(), 1u);

    // A saved entry that is gone is no reason to say nothing was saved.
    EXPECT_TRUE(restore_snapshot(ctx.context, nothing, std::string(""), std::nullopt)
                    .error()
                    .starts_with("Nothing could be reopened: the saved location did not open."));
    // Only when no entry survives trimming does the answer say nothing was saved.
    EXPECT_EQ(restore_snapshot(ctx.context, {}, std::nullopt, std::nullopt).error(),
              "No reopenable files or tabs were saved in this checkpoint.");
    EXPECT_EQ(restore_snapshot(ctx.context, {" ", ""}, std::nullopt, std::nullopt).error(),
              "No reopenable files or tabs were saved in this checkpoint.");
    // A named thread that does not exist makes the fallback fail with the lookup error.
    EXPECT_EQ(restore_snapshot(ctx.context, nothing, std::string("gone"), std::nullopt).error(),
              "Query returned no rows");

    // Entries the opener refuses count as not opened.
    ctx.opener.fail_with = "no handler";
    EXPECT_EQ(
        restore_snapshot(ctx.context, {"https://a.example/"}, std::nullopt, std::nullopt).error(),
        "Nothing could be reopened: the saved location did not open. Files may have been moved "
        "or deleted, or no app is set to open them.");
}

// Addresses are handed to the opener without any check, while paths must exist. Both are trimmed
// first, and errors name the trimmed text.
TEST_F(RestoreTest, OpenSingleUriChecksPathsButNotAddresses) {
    const std::string file = existing_file("one.txt");
    EXPECT_TRUE(open_single_uri(ctx.context, " https://nowhere.example/x "));
    EXPECT_TRUE(open_single_uri(ctx.context, file + "\n"));
    EXPECT_EQ(ctx.opener.opened, (std::vector<std::string>{"https://nowhere.example/x", file}));

    const std::string missing = missing_file("two.txt");
    EXPECT_EQ(open_single_uri(ctx.context, "  " + missing + " ").error(),
              "Path or URL unavailable: " + missing);
    // The scheme is matched by case, so an upper-case address is treated as a path and is
    // unavailable.
    EXPECT_EQ(open_single_uri(ctx.context, "HTTPS://caps.example/").error(),
              "Path or URL unavailable: HTTPS://caps.example/");
    // A path with an embedded NUL is rejected, and the error keeps the whole text, NUL included.
    EXPECT_EQ(open_single_uri(ctx.context, file + std::string(1, '\0') + "x").error(),
              "Path or URL unavailable: " + file + std::string(1, '\0') + "x");
    // Trimming also removes the Unicode em space, so input of only whitespace gives "Empty URI".
    EXPECT_EQ(open_single_uri(ctx.context, " \t\u2003").error(), "Empty URI");
    EXPECT_EQ(open_single_uri(ctx.context, std::string(kRedactedAddress)).error(),
              "Path or URL unavailable: " + std::string(kRedactedAddress));
    // Only the two successful calls reached the opener; every rejection happened before opening.
    EXPECT_EQ(ctx.opener.opened.size(), 2u);

    ctx.opener.fail_with = "no application is associated";
    // The opener's own error comes back unchanged. Opening a single location never writes the
    // clipboard.
    EXPECT_EQ(open_single_uri(ctx.context, file).error(), "no application is associated");
    EXPECT_TRUE(ctx.clipboard.writes.empty());
}

class HandoffTest : public testing::WorkMemoryFixture {};

// Six threads rank above "low", yet asking for it by id still describes it. The priority shows
// with one decimal, so 64.96 becomes "65.0". An untitled thread shows its id as the title, and
// t3's priority is 90 - 3 = 87.0.
TEST_F(HandoffTest, DescribesTheAskedThreadEvenOutsideTheMostUrgentFive) {
    for (int i = 0; i < 6; ++i) {
        insert(ThreadRow{.id = "t" + std::to_string(i), .priority = 90.0 - i});
    }
    insert(ThreadRow{.id = "low",
                     .title = "Tax forms",
                     .priority = 64.96,
                     .location_uris = R"(["C:\\tax\\2024.pdf", "https://irs.example/"])"});
    const std::string expected =
        "[TORLU -> Orvane Handoff]\nThread: Tax forms (low)\nPriority: 65.0\n"
        "URIs: C:\\tax\\2024.pdf, https://irs.example/";
    EXPECT_EQ(send_brief_to_orvane(ctx.context, std::string("low")), expected);
    EXPECT_EQ(ctx.clipboard.writes.back(), expected);

    EXPECT_EQ(send_brief_to_orvane(ctx.context, std::string("t3")),
              "[TORLU -> Orvane Handoff]\nThread: t3 (t3)\nPriority: 87.0\nURIs: ");
}

// Closed or snoozed threads, a negative priority, a title matching the pattern used here, and
// unknown ids all fall back to "top" at 72. The threads at 99 rank higher but are left out.
TEST_F(HandoffTest, FallsBackToTheMostUrgentThreadWithoutAnOpenThreadOfThatId) {
    insert(ThreadRow{.id = "top", .priority = 72.0, .location_uris = R"(["https://a.example/"])"});
    insert(ThreadRow{.id = "closed", .priority = 99.0, .status = "closed"});
    insert(ThreadRow{.id = "snoozed", .priority = 99.0, .snoozed_until = now() + 60});
    insert(ThreadRow{.id = "negative", .priority = -1.0});
    insert(ThreadRow{.id = "own", .title = "OrvaneTorlu.Collector log", .priority = 99.0});
    const std::string top =
        "[TORLU -> Orvane Handoff]\nThread: top (top)\nPriority: 72.0\nURIs: https://a.example/";
    for (const char* id : {"closed", "snoozed", "negative", "own", "missing"}) {
        EXPECT_EQ(send_brief_to_orvane(ctx.context, std::string(id)), top) << id;
    }
    EXPECT_EQ(send_brief_to_orvane(ctx.context, std::nullopt), top);
}

// With no eligible thread, the clear message is still copied. A failing clipboard does not change
// the answer.
TEST_F(HandoffTest, ClearWorkspaceIsStillCopiedAndClipboardFailureIgnored) {
    const std::string clear =
        "[TORLU -> Orvane Handoff] Workspace clear — no active threads pending.";
    EXPECT_EQ(send_brief_to_orvane(ctx.context, std::string("t1")), clear);
    EXPECT_EQ(ctx.clipboard.writes, std::vector<std::string>{clear});
    ctx.clipboard.fail_with = "clipboard busy";
    EXPECT_EQ(send_brief_to_orvane(ctx.context, std::nullopt), clear);
}

}  // namespace
}  // namespace torlu::store
