/*
 * Tests ask_torlu against a fake cloud service. It checks which open threads and places go out
 * with a question, and how a reply is trimmed and completed from the thread it names. It also
 * checks when the local recall answer is used instead. Some cases make no request at all, because
 * of the sync mode, the collector state, a missing session or no open threads. Answers are
 * compared through their compact JSON text, so every field is checked at once.
 */
#include "cloud/ask/ask_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/ask_fixture.h"
#include "policy/policy_file.h"
#include "records/json_form.h"

namespace torlu::testing {
namespace {

using ::testing::ElementsAre;

// The three threads of the fixture and nine more, so that the question carries the first eight
// of twelve; the thread named "trip" comes last and is not sent.
class AskCommandTest : public AskFixture {
  protected:
    void SetUp() override {
        AskFixture::SetUp();
        // The extras get priorities 51 to 59, so extra-9 leads them and, with its seven locations,
        // shows that only five are sent.
        for (int index = 1; index <= 9; ++index) {
            const std::string n = std::to_string(index);
            std::string uris = "[]";
            if (index == 9) {
                uris = R"(["/p/1","/p/2","/p/3","/p/4","/p/5","/p/6","/p/7"])";
            }
            insert(ThreadRow{.id = "extra-" + n,
                             .title = "Extra " + n,
                             .priority = 50.0 + index,
                             .location_uris = uris});
        }
        // Cloud mode and a fresh session make questions go out by default; tests that want them
        // kept local undo one of the two.
        set_sync_mode("pro_cloud");
        ctx.save_session(ctx.fresh_session());
    }

    void set_sync_mode(const std::string& mode) {
        execute("UPDATE user_settings SET sync_mode = '" + mode + "' WHERE id = 1");
    }

    void set_collector_state(const std::string& state) {
        // The collector state lives in the policy file, not the database, so it is changed through
        // load and save.
        auto policy = policy::load_policy(ctx.env);
        policy.collector_state = policy::FileCollectorState::from_text(state);
        ASSERT_TRUE(policy::save_policy(ctx.env, policy));
    }

    AskAnswer ask(std::string_view query) { return cloud::ask_torlu(ctx.context, query); }

    std::size_t ask_requests() const { return ctx.service.requests_to("/v1/ask").size(); }

    static std::string text_of(AskAnswer answer) {
        std::string out;
        out = to_compact_text(to_ordered_json(answer));
        return out;
    }
};

TEST_F(AskCommandTest, TheQuestionCarriesTheFirstEightThreadsWithFivePlacesEach) {
    ctx.service.answer("/v1/ask", 200, "{}");
    ask("  What was I doing?\n");

    const auto requests = ctx.service.requests_to("/v1/ask");
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    // The question is sent trimmed, after the threads, and each thread's keys come in alphabetical
    // order.
    EXPECT_TRUE(body.starts_with(
        R"({"localThreads":[{"category":"general","locationUris":["/home/ana/docs/q3-report.odt",)"
        R"("https://sheets.example.com/q3"],"rootGoal":"Send the Q3 numbers to finance",)"
        R"("summary":"Send the Q3 numbers to finance","threadId":"report",)"
        R"("title":"Quarterly report draft","updatedAt":1699980000},)"))
        << body;
    EXPECT_TRUE(body.ends_with(R"(],"question":"What was I doing?"})")) << body;
    const auto sent = OrderedJson::parse(body).at("localThreads");
    ASSERT_EQ(sent.size(), 8u);
    std::vector<std::string> ids;
    for (const auto& thread : sent) {
        ids.push_back(thread.at("threadId"));
    }
    // The extras follow report and kernel from the highest priority down, so extra-3 to extra-1
    // and trip are left out.
    EXPECT_EQ(ids, (std::vector<std::string>{"report", "kernel", "extra-9", "extra-8", "extra-7",
                                             "extra-6", "extra-5", "extra-4"}));
    // extra-9's seven locations are cut to its first five.
    EXPECT_EQ(sent[2].at("locationUris"),
              OrderedJson::parse(R"(["/p/1","/p/2","/p/3","/p/4","/p/5"])"));
}

TEST_F(AskCommandTest, UsableReplyIsCompletedFromTheThreadItNames) {
    ctx.service.answer("/v1/ask", 200,
                       R"({"headline":"  Back to the kernel review ","body":" Two files open ",)"
                       R"("goal_reminder":"\tMerge it\n","matched_thread_id":" kernel ",)"
                       R"("source":"","ai_backend":"gpt-test","extra":1})");
    // Texts are trimmed, the title and links come from the matched thread, an unknown key is
    // ignored and an empty source stays empty; a tab link is labelled by its domain and a file
    // link by its name.
    EXPECT_EQ(
        text_of(ask("kernel")),
        R"({"headline":"Back to the kernel review","body":"Two files open",)"
        R"("goalReminder":"Merge it","matchedThreadId":"kernel",)"
        R"("matchedThreadTitle":"Kernel patch review","directLinks":[)"
        R"({"label":"git.example.org","uri":"https://git.example.org/kernel/pr/12","kind":"tab"},)"
        R"({"label":"sched.c","uri":"/src/linux/sched.c","kind":"file"}],)"
        R"("hasExactMatch":true,"source":"","aiBackend":"gpt-test"})");
}

TEST_F(AskCommandTest, ReplyWithOnlyAHeadlineTakesTheRestFromTheThread) {
    struct Case {
        std::string name;
        int status;
        std::string reply;
        std::string matched;
    };
    // A thread loaded but not among the eight sent can still be matched; a missing or unknown
    // thread falls back to report, and a headline is used even under status 500.
    const std::vector<Case> cases = {
        {"a thread loaded but not sent", 200, R"({"headline":"H","matched_thread_id":"trip"})",
         "trip"},
        {"an unknown thread", 200, R"({"headline":"H","matched_thread_id":"gone"})", "report"},
        {"no thread at all, whatever the status", 500, R"({"headline":"H"})", "report"},
        {"the kernel review", 200, R"({"headline":"H","matched_thread_id":"kernel","body":" "})",
         "kernel"},
    };
    const auto loaded = threads();
    for (const auto& c : cases) {
        // Each case gets its own service, so an earlier reply cannot answer it.
        FakeCloudService service;
        ctx.env.set("ORVANE_CLOUD_SYNC_URL", service.base_url());
        service.answer("/v1/ask", c.status, c.reply);
        const AskAnswer answer = ask("anything");
        const auto thread = std::ranges::find(loaded, c.matched, &WorkThread::threadId);
        ASSERT_NE(thread, loaded.end());
        EXPECT_EQ(answer.headline, "H") << c.name;
        EXPECT_EQ(answer.matchedThreadId, c.matched) << c.name;
        EXPECT_EQ(answer.matchedThreadTitle, thread->title) << c.name;
        // A blank body is replaced by the thread's summary, and the goal reminder comes from
        // where_left_off_text.
        EXPECT_EQ(answer.body, thread->summary) << c.name;
        EXPECT_EQ(answer.goalReminder, store::where_left_off_text(*thread)) << c.name;
        EXPECT_TRUE(answer.hasExactMatch) << c.name;
        EXPECT_EQ(answer.source, "orvane_cloud_ai") << c.name;
        EXPECT_EQ(answer.aiBackend, std::nullopt) << c.name;
    }
}

TEST_F(AskCommandTest, ReplyWithoutUsableHeadlineGivesTheLocalAnswer) {
    const AskAnswer local = recall("Kernel sched?");
    // Blank, null, non-text and unreadable headlines, and an error status, all count as no
    // headline.
    const std::vector<std::pair<int, std::string>> replies = {
        {200, R"({"headline":"  \n "})"}, {200, R"({"headline":null,"body":"b"})"},
        {500, R"({"error":"down"})"},     {200, R"({"headline":7})"},
        {200, R"(["headline"])"},         {200, "not json"},
    };
    for (const auto& [status, reply] : replies) {
        FakeCloudService service;
        ctx.env.set("ORVANE_CLOUD_SYNC_URL", service.base_url());
        service.answer("/v1/ask", status, reply);
        EXPECT_EQ(text_of(ask("Kernel sched?")), text_of(local)) << reply;
        // Each reply still costs exactly one request; the local answer comes after it, not instead
        // of it.
        EXPECT_EQ(service.requests_to("/v1/ask").size(), 1u) << reply;
    }
}

// The question and the open threads leave the machine only when the user chose the cloud mode
// and the collector is not under the private shield; otherwise the answer is local and no
// request is made, signed in or not.
TEST_F(AskCommandTest, QuestionsStayLocalUnlessTheCloudModeIsOnAndTheShieldIsOff) {
    ctx.service.answer("/v1/ask", 200, R"({"headline":"From the cloud"})");
    // "Pro_Cloud" is not the cloud mode, since the mode must match exactly; of the collector
    // states only shield keeps the question local.
    const struct {
        std::string sync_mode;
        std::string collector_state;
        bool sent;
    } cases[] = {
        {"local_only", "live", false}, {"pro_cloud", "shield", false}, {"Pro_Cloud", "live", false},
        {"pro_cloud", "paused", true}, {"pro_cloud", "live", true},
    };
    for (const auto& c : cases) {
        set_sync_mode(c.sync_mode);
        set_collector_state(c.collector_state);
        const std::size_t before = ask_requests();
        const AskAnswer answer = ask("kernel");
        // Counting from before each call keeps this case apart from the requests of earlier ones.
        EXPECT_EQ(ask_requests() - before, c.sent ? 1u : 0u)
            << c.sync_mode << " / " << c.collector_state;
        EXPECT_EQ(answer.source, c.sent ? "orvane_cloud_ai" : "local_recall")
            << c.sync_mode << " / " << c.collector_state;
    }
}

TEST_F(AskCommandTest, SignedOutInCloudModeAnswersLocally) {
    // Without the session file no request is made at all, not even one that fails.
    std::filesystem::remove(cloud::session_file_path(ctx.context));
    EXPECT_EQ(text_of(ask("Kernel sched?")), text_of(recall("Kernel sched?")));
    EXPECT_TRUE(ctx.service.requests().empty());
}

TEST(AskCommand, WithoutOpenThreadsTheOnboardingAnswerComesWithoutARequest) {
    CloudTestContext ctx;
    ctx.save_session(ctx.fresh_session());
    auto connection = ctx.database.open();
    ASSERT_TRUE(connection);
    // The only thread is closed, which leaves no open thread to ask about.
    ASSERT_TRUE(
        connection->execute_batch("UPDATE user_settings SET sync_mode = 'pro_cloud' WHERE id = 1;"
                                  "INSERT INTO work_threads (thread_id, title, status, updated_at) "
                                  "VALUES ('closed', 'Closed', 'closed', 1)"));
    ctx.service.answer("/v1/ask", 200, R"({"headline":"From the cloud"})");

    std::string out;
    out = to_compact_text(to_ordered_json(cloud::ask_torlu(ctx.context, "what was I doing")));
    std::string expected;
    expected = to_compact_text(to_ordered_json(cloud::onboarding_answer()));
    // The cloud reply is ignored and the onboarding answer comes back whole.
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(ctx.service.requests().empty());
}

}  // namespace
}  // namespace torlu::testing
