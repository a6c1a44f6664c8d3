/*
 * Answers a question without the network. Every open thread is scored against the question's words
 * and intents, and the best one is chosen. Up to four places to reopen are gathered, first from
 * recorded events that match the words, then from that thread's own places. The headline wording
 * depends on which intent fired and on whether any word matched.
 */
#include "cloud/ask/local_recall.h"

#include <algorithm>
#include <string>

#include "cloud/ask/direct_links.h"
#include "cloud/ask/recall_events.h"
#include "records/text.h"

namespace torlu::cloud {
namespace {

// A word found in a thread's text outweighs any intent bonus. Duplicate words count each time, so
// "api api" adds 12 on a match.
constexpr double kTokenHitScore = 6.0;
constexpr double kPlaceKindScore = 2.5;
constexpr double kRecentlyUpdatedScore = 1.5;
constexpr double kPriorityDivisor = 30.0;
// Four hours: a thread updated within this span of now gets the recent bonus when the question
// asks to resume.
constexpr std::int64_t kRecentSeconds = 14'400;

// The score starts below zero so that the first thread replaces it even with a score of 0.
struct Best {
    std::size_t index = 0;
    double score = -1.0;
    std::size_t hits = 0;
};

// Everything a question may name about a thread, lower-cased once.
std::string thread_match_text(const WorkThread& thread) {
    std::string joined_uris;
    for (std::size_t index = 0; index < thread.locationUris.size(); ++index) {
        if (index > 0) {
            joined_uris += ' ';
        }
        joined_uris += thread.locationUris[index];
    }
    // Tokens hold no spaces, so the joining spaces never let a token match across two fields.
    std::string match = text::to_lower(thread.title + " " + thread.summary + " " + thread.rootGoal +
                                       " " + thread.driftNotes + " " + joined_uris);
    for (const auto& chip : thread.chips) {
        match += ' ';
        match += text::to_lower(chip.label);
    }
    return match;
}

bool is_web_address(const std::string& uri) {
    // Any place starting with "http" counts as web, which also covers "https".
    return uri.starts_with("http");
}

Best best_thread(const std::vector<WorkThread>& threads, const std::vector<std::string>& tokens,
                 const AskIntents& intents, std::int64_t now) {
    Best best;
    for (std::size_t index = 0; index < threads.size(); ++index) {
        const WorkThread& thread = threads[index];
        const std::string match = thread_match_text(thread);
        double score = 0.0;
        std::size_t hits = 0;
        for (const auto& token : tokens) {
            // This is a substring test, so the token "port" hits a thread that mentions "report".
            if (match.find(token) != match.npos) {
                score += kTokenHitScore;
                ++hits;
            }
        }
        if (intents.browser && std::ranges::any_of(thread.locationUris, is_web_address)) {
            score += kPlaceKindScore;
        }
        // all_of is true for an empty list, so a thread with no places gets no file bonus.
        if (intents.file && !std::ranges::all_of(thread.locationUris, is_web_address)) {
            score += kPlaceKindScore;
        }
        if (intents.resume) {
            // With resume intent, a priority of 60 adds 2.0.
            score += thread.priority / kPriorityDivisor;
            if (thread.updatedAt > now - kRecentSeconds) {
                score += kRecentlyUpdatedScore;
            }
        }
        // The strict comparison keeps the earlier thread on a tie. For example, thread A with two
        // word hits (12) beats thread B with one hit and the browser bonus (8.5).
        if (score > best.score) {
            best = {index, score, hits};
        }
    }
    return best;
}

std::string recall_headline(const AskQuery& query, const AskIntents& intents, const Best& best,
                            bool has_tokens, const std::string& title) {
    // Resume wording wins over browser wording, which wins over word-match wording. "No exact
    // match" appears only when words were given and none of them hit.
    if (intents.resume) {
        return "You left off on \"" + title + "\"";
    }
    if (intents.browser) {
        return "Recent browser session: \"" + title + "\"";
    }
    if (best.hits > 0 || !has_tokens) {
        return "Found it in \"" + title + "\"";
    }
    return "No exact match for \"" + query.trimmed + "\" \u2014 closest active work: \"" + title +
           "\"";
}

std::string goal_reminder(const WorkThread& thread, const DirectLinks& links) {
    // A goal of only white space counts as none, and a real goal is returned as stored, untrimmed.
    if (!text::trim(thread.rootGoal).empty()) {
        return thread.rootGoal;
    }
    if (!links.empty()) {
        // Uses the first link's label, which may come from a recorded event rather than from this
        // thread.
        return "Pick back up in " + links.links().front().label + " and finish what you started.";
    }
    return "Continue \"" + thread.title + "\".";
}

}  // namespace

AskAnswer local_recall_answer(store::Database& database, std::int64_t now, const AskQuery& query,
                              const std::vector<WorkThread>& threads) {
    if (threads.empty()) {
        return onboarding_answer();
    }
    const auto tokens = tokenize_ask_query(query.lowered, kAskStopWords);
    const auto intents = detect_ask_intents(query.lowered);
    const Best best = best_thread(threads, tokens, intents, now);
    // best.index is a valid index because the list is not empty here.
    const WorkThread& thread = threads[best.index];

    DirectLinks links;
    // Event links are looked up only when the question has words. They come before the thread's
    // own places, which fill whatever is left of the four.
    if (!tokens.empty()) {
        add_event_links(database, tokens, links);
    }
    links.top_up_from(thread.locationUris);

    AskAnswer answer;
    answer.headline = recall_headline(query, intents, best, !tokens.empty(), thread.title);
    answer.body = thread.summary;
    answer.goalReminder = goal_reminder(thread, links);
    answer.matchedThreadId = thread.threadId;
    answer.matchedThreadTitle = thread.title;
    // Exact when any word hit or any link was found, so a chosen thread with at least one place
    // always gives an exact answer.
    answer.hasExactMatch = best.hits > 0 || !links.empty();
    // release moves the links out, so the emptiness test above must run first.
    answer.directLinks = links.release();
    answer.source = kLocalRecallSource;
    answer.aiBackend = std::string(kLocalRecallSource);
    return answer;
}

// The answer for an empty thread list, with no matched thread and no links, marked as local
// recall.
AskAnswer onboarding_answer() {
    AskAnswer answer;
    answer.headline = "TORLU is watching and building your timeline";
    answer.body =
        "Keep working normally for a few minutes. As you switch apps, open browser tabs, or save "
        "files, TORLU groups them automatically so you can jump right back in.";
    answer.source = kLocalRecallSource;
    answer.aiBackend = std::string(kLocalRecallSource);
    return answer;
}

}  // namespace torlu::cloud
