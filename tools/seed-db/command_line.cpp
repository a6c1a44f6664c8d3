/*
 * Turns seed-db's arguments into a `CommandLine` in one pass. Each flag is matched and its value
 * is taken either after "=" or from the next argument. Numeric values are parsed with `from_chars`
 * straight into the `SeedOptions` fields. Help stops the pass at once, and the first error ends
 * the parse with a message. The clipboard count is settled only after the loop, because its
 * default depends on the final event count. `usage_text` reads its printed defaults from a default
 * `SeedOptions`.
 */
#include "command_line.h"

#include <charconv>
#include <optional>

#include "platform/path_text.h"

namespace torlu::seeder {
namespace {

// The whole text must be a number: "12x" fails because parsing stops before the x, "" fails
// explicitly, and out-of-range values fail through the error code. For unsigned targets,
// `from_chars` accepts no minus sign, so "-5" is rejected.
template <typename Number>
std::expected<Number, std::string> parse_number(std::string_view flag, std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::unexpected("invalid value for " + std::string(flag) + ": \"" +
                               std::string(text) + "\"");
    }
    return value;
}

// Stores the parsed value into `target`, or passes the error on.
template <typename Number, typename Target>
std::expected<void, std::string> assign(std::string_view flag, std::string_view text,
                                        Target& target) {
    auto value = parse_number<Number>(flag, text);
    if (!value) {
        return std::unexpected(value.error());
    }
    target = *value;
    return {};
}

// A line of the usage text that ends in the option's default.
std::string with_default(std::string_view line, std::uint64_t value) {
    return std::string(line) + " (default: " + std::to_string(value) + ")\n";
}

}  // namespace

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string_view> args,
                                                           std::int64_t now) {
    // The caller's time is stored first, so a `--now` argument later in the list overrides it.
    CommandLine line;
    line.options.now = now;
    // Held as an optional so that an explicit `--clipboard 0` stays distinct from no flag at all.
    std::optional<std::size_t> clipboard;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view flag = args[i];
        // Help returns at once, so arguments after it are not checked, even invalid ones.
        if (flag == "--help" || flag == "-h") {
            line.help = true;
            return line;
        }
        std::optional<std::string_view> inline_value;
        // Only flags starting with "--" are split at "="; "--events=500" becomes the flag
        // "--events" with the value "500", while "-h=1" stays whole and is reported as unknown.
        if (const auto equals = flag.find('=');
            flag.starts_with("--") && equals != std::string_view::npos) {
            inline_value = flag.substr(equals + 1);
            flag = flag.substr(0, equals);
        }
        // Without an inline value, this advances `i` past the argument it consumes, so the loop
        // does not read that value as a flag. A following flag is taken as the value, so "--seed
        // --events" fails as an invalid seed.
        const auto value = [&]() -> std::expected<std::string_view, std::string> {
            if (inline_value) {
                return *inline_value;
            }
            if (i + 1 >= args.size()) {
                return std::unexpected("missing value for " + std::string(flag));
            }
            return args[++i];
        };

        // A default-constructed result means success, so the `--db` branch, which never assigns
        // it, passes the check below.
        std::expected<void, std::string> stored;
        if (flag == "--db" || flag == "--seed" || flag == "--events" || flag == "--threads" ||
            flag == "--edges" || flag == "--clipboard" || flag == "--now") {
            auto text = value();
            if (!text) {
                return std::unexpected(text.error());
            }
            if (flag == "--db") {
                // Also rejects "--db=", whose inline value is empty.
                if (text->empty()) {
                    return std::unexpected("--db needs a path");
                }
                line.db = platform::path_from_utf8(*text);
            } else if (flag == "--seed") {
                stored = assign<std::uint64_t>(flag, *text, line.options.seed);
            } else if (flag == "--events") {
                stored = assign<std::size_t>(flag, *text, line.options.events);
            } else if (flag == "--threads") {
                stored = assign<std::size_t>(flag, *text, line.options.threads);
            } else if (flag == "--edges") {
                stored = assign<std::size_t>(flag, *text, line.options.edges);
            } else if (flag == "--clipboard") {
                std::size_t count = 0;
                stored = assign<std::size_t>(flag, *text, count);
                clipboard = count;
            } else {
                stored = assign<std::int64_t>(flag, *text, line.options.now);
            }
        } else {
            // The message quotes the whole argument, including any "=value" part.
            return std::unexpected("unknown argument: " + std::string(args[i]));
        }
        if (!stored) {
            return std::unexpected(stored.error());
        }
    }
    // The default is computed from the final event count, so the relative order of `--clipboard`
    // and `--events` does not matter.
    line.options.clipboard = clipboard.value_or(default_clipboard_count(line.options.events));
    return line;
}

std::string usage_text() {
    // The numeric defaults come from a default `SeedOptions`, so the text follows any change to
    // them; the `--db` and `--clipboard` lines are written out literally.
    const SeedOptions defaults;
    return "Usage: seed-db [--db PATH] [--seed N] [--events N] [--threads N] [--edges N]\n"
           "               [--clipboard N] [--now UNIX]\n"
           "\n"
           "Creates a TORLU database the way the application does and fills it the way the\n"
           "collector would: work threads of every category, captured events of every source,\n"
           "thread edges, clipboard transfers, privacy counters and the collector heartbeat.\n"
           "The same seed and --now give the same database. An existing file is never touched.\n"
           "File paths are this system's, in the folder seed-db-files beside the database,\n"
           "where the files the work threads point at are made.\n"
           "\n"
           "  --db PATH        database file to create (default: torlu.db)\n" +
           with_default("  --seed N         random seed", defaults.seed) +
           with_default("  --events N       captured events", defaults.events) +
           with_default("  --threads N      work threads", defaults.threads) +
           with_default("  --edges N        thread edges", defaults.edges) +
           "  --clipboard N    how many of the events are clipboard transfers\n"
           "                   (default: one in twenty)\n"
           "  --now UNIX       the time the data is recorded up to (default: the current time)\n"
           "  -h, --help       show this text\n";
}

}  // namespace torlu::seeder
