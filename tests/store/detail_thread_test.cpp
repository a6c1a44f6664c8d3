#include <string>
#include <vector>

#include "store/detail/thread_detail.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

using testing::EventRow;
using testing::ThreadRow;

std::vector<std::string> apps(const std::vector<WindowItem>& items) {
    return testing::map_field(items, &WindowItem::app);
}

std::vector<std::string> titles(const std::vector<WindowItem>& items) {
    return testing::map_field(items, &WindowItem::title);
}

class ThreadDetailTest : public testing::WorkMemoryFixture {
  protected:
    ThreadDetail detail_of(const std::string& id) {
        auto detail = get_thread_detail(ctx.context, id);
        EXPECT_TRUE(detail) << detail.error();
        return detail ? std::move(*detail) : ThreadDetail{};
    }

    // A linked event of thread `thread_id`, the newest last.
    void linked(const std::string& thread_id, EventRow row) {
        row.ts = 1'699'990'000 + next_ts_++;
        insert(row);
        link(thread_id, row.id);
    }

    void clipboard(const std::string& id, std::int64_t ts, const std::string& app,
                   const std::string& title, const std::string& payload) {
        insert(EventRow{.id = id,
                        .ts = ts,
                        .source = "clipboard",
                        .app = app,
                        .title = title,
                        .payload = payload});
    }

  private:
    int next_ts_ = 0;
};

TEST_F(ThreadDetailTest, UnknownThreadFailsWithTheStoresText) {
    insert(ThreadRow{.id = "t1"});
    EXPECT_EQ(get_thread_detail(ctx.context, "missing").error(), "Query returned no rows");
}

TEST_F(ThreadDetailTest, UnopenableDatabaseIsReported) {
    break_database();
    EXPECT_EQ(get_thread_detail(ctx.context, "t1").error(),
              "unable to open database file: " + ctx.database.database_path().string());
}

TEST_F(ThreadDetailTest, ThreadWithNothingGetsOneFallbackItemAndOneBox) {
    struct Case {
        const char* category;
        const char* app;
        const char* path_or_process;
    };
    const Case cases[] = {
        {"browser_tabs", "Chrome", "Browser · Active session"},
        {"local_files", "Windows", "Files · Active session"},
        {"general", "Windows", "App · Active session"},
    };
    for (const Case& c : cases) {
        const std::string id = std::string("t-") + c.category;
        insert(ThreadRow{.id = id, .title = "  Quarterly plan  ", .category = c.category});
        const ThreadDetail detail = detail_of(id);
        ASSERT_EQ(detail.windowsAndFiles.size(), 1u) << c.category;
        const WindowItem& item = detail.windowsAndFiles[0];
        EXPECT_EQ(item.app, c.app);
        EXPECT_EQ(item.title, "Quarterly plan");
        EXPECT_EQ(item.pathOrProcess, c.path_or_process);
        EXPECT_EQ(item.kind, "accessibility");
        ASSERT_EQ(detail.windowLayout.size(), 1u);
        EXPECT_EQ(detail.windowLayout[0].id, "w1");
        EXPECT_EQ(detail.windowLayout[0].app, c.app);
        EXPECT_TRUE(detail.windowLayout[0].active);
        EXPECT_TRUE(detail.chromeTabs.empty());
        EXPECT_EQ(detail.verifiedPill, "Saved on this PC");
        EXPECT_EQ(detail.lastClipboardSnippet, "No recent clipboard transfers for this workspace.");
    }
}

TEST_F(ThreadDetailTest, EventItemsStopAtEightButLocationPathsAreAlwaysAdded) {
    insert(ThreadRow{.id = "t1", .location_uris = R"(["C:\\work\\a.txt", "D:\\b.md"])"});
    for (int i = 0; i < 10; ++i) {
        linked("t1", EventRow{.id = "e" + std::to_string(i),
                              .app = "app" + std::to_string(i),
                              .title = "window " + std::to_string(i)});
    }
    const ThreadDetail detail = detail_of("t1");
    ASSERT_EQ(detail.windowsAndFiles.size(), 10u);
    // Newest events first.
    EXPECT_EQ(detail.windowsAndFiles[0].app, "app9");
    EXPECT_EQ(detail.windowsAndFiles[7].app, "app2");
    EXPECT_EQ(detail.windowsAndFiles[8].app, "explorer");
    EXPECT_EQ(detail.windowsAndFiles[8].title, "a.txt");
    EXPECT_EQ(detail.windowsAndFiles[8].pathOrProcess, "C:\\work\\a.txt");
    EXPECT_EQ(detail.windowsAndFiles[8].kind, "filesystem");
    EXPECT_EQ(detail.windowsAndFiles[9].title, "b.md");
    // No tabs and several items: the second box shows the second item, full height.
    ASSERT_EQ(detail.windowLayout.size(), 2u);
    EXPECT_EQ(detail.windowLayout[1].id, "w2");
    EXPECT_EQ(detail.windowLayout[1].app, "app8");
    EXPECT_EQ(detail.windowLayout[1].hPct, 84.0);
    EXPECT_FALSE(detail.windowLayout[1].active);
}

TEST_F(ThreadDetailTest, WindowItemsAreDeduplicatedByAppAndTitle) {
    insert(ThreadRow{.id = "t1", .title = "Report draft"});
    linked("t1", EventRow{.id = "e1",
                          .source = "filesystem",
                          .app = "code",
                          .title = "",
                          .payload = R"({"file_path": "C:\\r\\old.md"})"});
    linked("t1", EventRow{.id = "e2", .app = "code", .title = ""});
    linked("t1", EventRow{.id = "e3",
                          .source = "filesystem",
                          .app = "winword",
                          .title = "Report.docx",
                          .payload = R"({"path": "C:\\r\\Report.docx", "file_path": "x"})"});
    linked("t1", EventRow{.id = "e4", .app = "pwsh", .title = "build", .payload = "not json"});
    const ThreadDetail detail = detail_of("t1");
    EXPECT_EQ(apps(detail.windowsAndFiles), (std::vector<std::string>{"pwsh", "winword", "code"}));
    EXPECT_EQ(titles(detail.windowsAndFiles),
              (std::vector<std::string>{"build", "Report.docx", "Report draft"}));
    EXPECT_EQ(detail.windowsAndFiles[0].pathOrProcess, "pwsh");
    EXPECT_EQ(detail.windowsAndFiles[1].pathOrProcess, "C:\\r\\Report.docx");
    // The newest of the two "code" rows is the one kept.
    EXPECT_EQ(detail.windowsAndFiles[2].pathOrProcess, "code");
    EXPECT_EQ(detail.windowsAndFiles[2].kind, "window_focus");
}

TEST_F(ThreadDetailTest, TabsAreDeduplicatedByUrlAcrossEventsAndLocations) {
    insert(ThreadRow{.id = "t1", .location_uris = R"(["https://docs.example.com/a",
                                          "https://https://www.example.com:8080/x?q=1",
                                          "HTTPS://Example.com/a/b",
                                          "C:\\work\\"])"});
    linked("t1", EventRow{.id = "b1",
                          .source = "browser_mv3",
                          .app = "chrome",
                          .title = "Docs",
                          .payload = R"({"url": "https://docs.example.com/a",
                                                         "domain": "docs.example.com",
                                                         "dirty_form": true})"});
    linked("t1", EventRow{.id = "b2",
                          .source = "browser_mv3",
                          .app = "chrome",
                          .title = "Docs again",
                          .payload = R"({"url": "https://docs.example.com/a"})"});
    linked("t1", EventRow{.id = "b3",
                          .source = "browser_mv3",
                          .app = "chrome",
                          .title = "",
                          .payload = R"({"url": "https://n.example/", "dirty_form": "yes"})"});
    linked("t1", EventRow{.id = "b4",
                          .source = "browser_mv3",
                          .app = "chrome",
                          .title = "No url",
                          .payload = R"({"domain": "x.example", "url": 5})"});
    const ThreadDetail detail = detail_of("t1");

    ASSERT_EQ(detail.chromeTabs.size(), 3u);
    // Newest first: b3 (no domain, no title), then b2 (same url as b1: b1 is dropped).
    EXPECT_EQ(detail.chromeTabs[0].title, "web");
    EXPECT_EQ(detail.chromeTabs[0].domain, "web");
    EXPECT_FALSE(detail.chromeTabs[0].dirtyForm);
    EXPECT_EQ(detail.chromeTabs[1].title, "Docs again");
    EXPECT_EQ(detail.chromeTabs[1].domain, "web");
    EXPECT_EQ(detail.chromeTabs[2].url, "https://https://www.example.com:8080/x?q=1");
    EXPECT_EQ(detail.chromeTabs[2].title, "www.example.com:8080");
    EXPECT_EQ(detail.chromeTabs[2].domain, "www.example.com:8080");

    // A capitalised scheme is a path; a path that ends with a separator has no name.
    EXPECT_EQ(titles(detail.windowsAndFiles), (std::vector<std::string>{"b", ""}));
    EXPECT_EQ(apps(detail.windowsAndFiles), (std::vector<std::string>{"explorer", "explorer"}));

    ASSERT_EQ(detail.windowLayout.size(), 3u);
    EXPECT_EQ(detail.windowLayout[0].app, "explorer");
    EXPECT_EQ(detail.windowLayout[1].app, "chrome");
    EXPECT_EQ(detail.windowLayout[1].hPct, 48.0);
    EXPECT_EQ(detail.windowLayout[2].id, "w3");
    EXPECT_EQ(detail.windowLayout[2].app, "pwsh");
    EXPECT_EQ(detail.windowLayout[2].yPct, 59.0);
}

TEST_F(ThreadDetailTest, TabsShowNoTokenOfTheirAddress) {
    insert(ThreadRow{.id = "t1", .location_uris = R"(["https://host.com?token=x",
                                          "http://me:secret@www.host.org:81/p",
                                          "https://a.example#access_token=y",
                                          "https://b.example/path?q=1"])"});
    const ThreadDetail detail = detail_of("t1");
    std::vector<std::string> shown;
    for (const auto& tab : detail.chromeTabs) {
        EXPECT_EQ(tab.title, tab.domain);
        shown.push_back(tab.title);
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"host.com", "www.host.org:81", "a.example", "b.example"}));
}

TEST_F(ThreadDetailTest, DirtyFormFlagIsCarriedWhenItIsABool) {
    insert(ThreadRow{.id = "t1"});
    linked("t1", EventRow{.id = "b1",
                          .source = "browser_mv3",
                          .title = "Form",
                          .payload = R"({"url": "https://f.example/", "dirty_form": true})"});
    EXPECT_TRUE(detail_of("t1").chromeTabs.at(0).dirtyForm);
}

TEST_F(ThreadDetailTest, UnreadableEventRowsAreSkipped) {
    insert(ThreadRow{.id = "t1"});
    linked("t1", EventRow{.id = "e1", .app = "good", .title = "ok"});
    insert(EventRow{.id = "e2", .app = "bad", .title = "x"});
    link("t1", "e2");
    execute("UPDATE raw_events SET window_title = X'FF00' WHERE event_id = 'e2'");
    EXPECT_EQ(apps(detail_of("t1").windowsAndFiles), (std::vector<std::string>{"good"}));
}

TEST_F(ThreadDetailTest, HighStakesThreadIsFilteredAndSaved) {
    insert(ThreadRow{.id = "t1", .priority = 70.0});
    EXPECT_EQ(detail_of("t1").verifiedPill, "Filtered & saved locally");
}

TEST_F(ThreadDetailTest, ClipboardTransferThatFitsTheThreadIsChosen) {
    insert(ThreadRow{.id = "t1"});
    linked("t1", EventRow{.id = "e1", .app = "WinWord", .title = "Report"});
    clipboard("c1", 1'699'999'900, "slack", "General", R"({"char_length": 12})");
    clipboard("c2", 1'699'999'800, "explorer", "[REDACTED_SECRET]",
              R"({"source_app": "code", "target_app": "WINWORD", "char_length": 42})");
    clipboard("c3", 1'699'999'950, "OrvaneTorlu", "own window", R"({"target_app": "winword"})");
    EXPECT_EQ(detail_of("t1").lastClipboardSnippet,
              "Copied from VS Code → WINWORD (42 characters)\n"
              "Window: Private text\n"
              "Text hidden locally for privacy");
}

TEST_F(ThreadDetailTest, WithoutAFittingTransferTheNewestIsDescribed) {
    insert(ThreadRow{.id = "t1"});
    linked("t1", EventRow{.id = "e1", .app = "winword", .title = "Report"});
    clipboard("c1", 1'699'999'800, "notepad", "n", R"({"char_length": 1})");
    clipboard("c2", 1'699'999'900, "slack", "", "[1, 2]");
    EXPECT_EQ(detail_of("t1").lastClipboardSnippet,
              "Copied from slack → app (? characters)\n"
              "Window: Active desktop window\n"
              "Text hidden locally for privacy");
}

TEST_F(ThreadDetailTest, TabsLetABrowserTransferFit) {
    insert(ThreadRow{.id = "t1"});
    linked("t1", EventRow{.id = "b1",
                          .source = "browser_mv3",
                          .app = "msedge",
                          .title = "Docs",
                          .payload = R"({"url": "https://d.example/"})"});
    clipboard("c1", 1'699'999'900, "slack", "General", "{}");
    clipboard("c2", 1'699'999'800, "Chrome", "Docs", R"({"target_app": "notepad"})");
    // The fallback item "Windows" is a needle too, but neither transfer mentions it.
    EXPECT_EQ(detail_of("t1").lastClipboardSnippet,
              "Copied from Chrome → Notepad (? characters)\n"
              "Window: Docs\n"
              "Text hidden locally for privacy");
}

TEST_F(ThreadDetailTest, CharacterCountIsShownForTextAndNonNegativeIntegers) {
    struct Case {
        const char* char_length;
        const char* shown;
    };
    const Case cases[] = {
        {"42", "42"},       {"0", "0"},
        {"\"120\"", "120"}, {"\"\"", ""},
        {"-3", "?"},        {"1.5", "?"},
        {"null", "?"},      {"[3]", "?"},
        {"true", "?"},      {"18446744073709551615", "18446744073709551615"},
    };
    insert(ThreadRow{.id = "t1"});
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "c" + std::to_string(n);
        clipboard(id, 1'699'999'000 + n++, "app", "w",
                  std::string(R"({"char_length": )") + c.char_length + "}");
        EXPECT_EQ(detail_of("t1").lastClipboardSnippet,
                  std::string("Copied from app → app (") + c.shown +
                      " characters)\nWindow: w\nText hidden locally for privacy")
            << c.char_length;
    }
}

}  // namespace
}  // namespace torlu::store
