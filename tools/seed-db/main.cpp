/*
 * Command-line entry for seed-db: it parses the arguments, then seeds the database and prints a
 * one-line summary. The exit status is 2 for bad arguments, 0 after help or a successful seed, and
 * 1 when seeding fails.
 */
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "platform/path_text.h"
#include "platform/program_arguments.h"
#include "platform/standard_streams.h"
#include "platform/system_clock.h"
#include "seeder.h"

int main(int argc, char** argv) {
    using namespace torlu::seeder;
    const torlu::platform::Utf8StandardStreams streams;
    const auto arguments = torlu::platform::program_arguments(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "seed-db: %s\nTry 'seed-db --help'.\n", arguments.error().c_str());
        return 2;
    }
    const std::vector<std::string_view> args(arguments->begin(), arguments->end());
    const torlu::platform::SystemClock clock;
    // The current Unix time is handed to the parser along with the arguments.
    const auto line = parse_command_line(args, clock.now_unix());
    if (!line) {
        std::fprintf(stderr, "seed-db: %s\nTry 'seed-db --help'.\n", line.error().c_str());
        return 2;
    }
    if (line->help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }

    // The steady clock is used, so wall-clock changes do not skew the reported time, and only
    // seeding is timed, not parsing.
    const auto started = std::chrono::steady_clock::now();
    const auto summary = seed_database(line->db, line->options);
    if (!summary) {
        std::fprintf(stderr, "seed-db: %s\n", summary.error().c_str());
        return 1;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    std::printf(
        "seeded %s: %zu events (%zu clipboard, %zu in the last 48 h), %zu threads, %zu edges "
        "in %.2f s\n",
        torlu::platform::path_to_utf8(line->db).c_str(), summary->events, summary->clipboard,
        summary->events_last_48h, summary->threads, summary->edges, elapsed.count());
    return 0;
}
