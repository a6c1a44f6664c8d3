/*
 * Calls local_recall_answer on threads built by hand over an empty event store, so each answer
 * depends only on thread fields and the query. The cases fix how ties, recency, repeated words,
 * chips, stop words and the browser and file bonuses pick the thread and word the headline. They
 * also fix how the goal reminder falls back, how many thread places are offered, and the fixed
 * onboarding answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/ask/ask_query.h"
#include "cloud/ask/local_recall.h"
#include "support/test_context.h"

namespace torlu::cloud {
namespace {

// Title equals id, so the id alone decides which words a thread's title matches.
WorkThread thread(std::string id, double priority, std::int64_t updated_at,
                  std::vector<std::string> uris = {}, std::string root_goal = {}) {
    WorkThread t;
    t.threadId = id;
    t.title = id;
    t.priority = priority;
    t.updatedAt = updated_at;
    t.locationUris = std::move(uris);
    t.rootGoal = std::move(root_goal);
    return t;
}

// Scores, ties and intents on threads made by hand; the database holds no events.
TEST(AskScoring, BestThreadAndHeadline) {
    testing::TestContext ctx;
    const std::int64_t now = ctx.clock.now_unix();
    // Chip labels are part of the searched text, so budget can reach this thread only through its
    // chip.
    WorkThread with_chip = thread("B", 10, now);
    with_chip.chips = {{"Budget.xlsx", "file"}};

    struct Case {
        std::string name;
        std::string query;
        std::vector<WorkThread> threads;
        std::string best;
        std::string headline;
    };
    // Worked cases. In the tie, the higher priority of alpha two does not break it. For recency, A
    // scores 30/30 = 1 with no bonus, against B's 0/30 + 1.5 = 1.5. The yesterday threads are both
    // 90,000 seconds old, so 30/30 loses to 90/30. Beta matches twice and beats alpha. The
    // capitalised stop words leave no token, so the first thread wins with a found-it headline.
    // HTTPS in capitals misses the browser bonus. A path without a scheme earns the file bonus,
    // although no word matched.
    const std::vector<Case> cases = {
        {"a tie keeps the earlier thread",
         "alpha",
         {thread("alpha one", 10, now), thread("alpha two", 90, now)},
         "alpha one",
         "Found it in \"alpha one\""},
        {"updated exactly four hours ago gets no recency",
         "what next",
         {thread("A", 30, now - 14'400), thread("B", 0, now - 14'399)},
         "B",
         "You left off on \"B\""},
        {"a repeated word counts twice",
         "alpha beta beta",
         {thread("alpha", 10, now), thread("beta", 10, now)},
         "beta",
         "Found it in \"beta\""},
        {"a chip label is searched",
         "budget",
         {thread("A", 10, now), with_chip},
         "B",
         "Found it in \"B\""},
        {"yesterday alone is a resume question",
         "Yesterday",
         {thread("A", 30, now - 90'000), thread("B", 90, now - 90'000)},
         "B",
         "You left off on \"B\""},
        {"stop words in capitals are dropped",
         "WHERE WAS THAT",
         {thread("A", 10, now), thread("B", 90, now)},
         "A",
         "Found it in \"A\""},
        {"the browser bonus tests the prefix case-sensitively",
         "tab",
         {thread("A", 10, now, {"HTTPS://a.example"}), thread("B", 10, now, {"https://b.example"})},
         "B",
         "Recent browser session: \"B\""},
        {"a short path earns the file bonus",
         "pdf",
         {thread("A", 10, now, {"https://a.example"}), thread("B", 10, now, {"x"})},
         "B",
         "No exact match for \"pdf\" \u2014 closest active work: \"B\""},
    };
    for (const auto& c : cases) {
        const AskAnswer answer =
            local_recall_answer(ctx.database, now, make_ask_query(c.query), c.threads);
        EXPECT_EQ(answer.matchedThreadId, c.best) << c.name;
        EXPECT_EQ(answer.headline, c.headline) << c.name;
    }
}

TEST(AskScoring, GoalReminderAndExactMatchWithoutPlaces) {
    testing::TestContext ctx;
    const std::int64_t now = ctx.clock.now_unix();
    const auto query = make_ask_query("zzz");

    const AskAnswer bare =
        local_recall_answer(ctx.database, now, query, {thread("Bare", 10, now, {}, " \t ")});
    EXPECT_TRUE(bare.directLinks.empty());
    EXPECT_FALSE(bare.hasExactMatch);
    EXPECT_EQ(bare.goalReminder, "Continue \"Bare\".");

    const AskAnswer goal =
        local_recall_answer(ctx.database, now, query, {thread("Goal", 10, now, {}, " ship it ")});
    // A root goal with text is returned untrimmed.
    EXPECT_EQ(goal.goalReminder, " ship it ");
}

TEST(AskScoring, FifthAndRepeatedPlacesOfTheThreadAreNotOffered) {
    testing::TestContext ctx;
    const std::int64_t now = ctx.clock.now_unix();
    // An empty query still takes the found-it headline. Of the locations, the repeated one is
    // dropped and the fifth is not offered, which leaves three.
    const AskAnswer answer = local_recall_answer(
        ctx.database, now, make_ask_query(""),
        {thread("A", 10, now,
                {"/a/one.txt", "/a/one.txt", "/a/two.txt", "/a/three.txt", "/a/four.txt"})});
    ASSERT_EQ(answer.directLinks.size(), 3u);
    EXPECT_EQ(answer.directLinks[2].uri, "/a/three.txt");
    EXPECT_EQ(answer.headline, "Found it in \"A\"");
}

TEST(AskScoring, OnboardingAnswer) {
    const AskAnswer answer = onboarding_answer();
    EXPECT_EQ(answer.headline, "TORLU is watching and building your timeline");
    // size() counts bytes, so these lengths pin the exact headline and body text.
    EXPECT_EQ(answer.headline.size(), 44u);
    EXPECT_EQ(answer.body.size(), 157u);
    EXPECT_EQ(answer.goalReminder, "");
    EXPECT_EQ(answer.matchedThreadId, std::nullopt);
    EXPECT_EQ(answer.matchedThreadTitle, std::nullopt);
    EXPECT_TRUE(answer.directLinks.empty());
    EXPECT_FALSE(answer.hasExactMatch);
    EXPECT_EQ(answer.source, "local_recall");
    EXPECT_EQ(answer.aiBackend, "local_recall");
}

}  // namespace
}  // namespace torlu::cloud
