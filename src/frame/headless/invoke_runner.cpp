/*
 * Runs one named call from the command line against a headless context and prints its answer.
 * parse_invoke_request turns the arguments into an InvokeRequest. invoke_and_print then reads the
 * JSON arguments and builds the clock, database, AppState, shell, opener, clipboard and cloud into
 * a Context. The two tray names are run through the tray handlers, and any other name goes to the
 * command dispatcher and is waited for. run_invoke catches memory running out anywhere in that
 * work and answers it after everything is freed.
 */
#include "frame/headless/invoke_runner.h"

#include <charconv>
#include <chrono>
#include <future>
#include <memory>
#include <new>

#include "frame/commands/arguments.h"
#include "frame/commands/dispatch.h"
#include "frame/headless/headless_shell.h"
#include "frame/headless/memory_short_answer.h"
#include "frame/headless/recording_platform.h"
#include "frame/headless/tray_icon_names.h"
#include "frame/tray/tray_events.h"
#include "platform/fake/fake_clock.h"
#include "platform/system_clock.h"
#include "platform/system_cloud_platform.h"
#include "policy/policy_file.h"
#include "records/json.h"
#include "records/strict_json.h"
#include "store/database.h"

namespace torlu::headless {
namespace {

// The pinned clock also answers monotonic time in the steady clock's units, which hold fewer
// seconds than a 64-bit integer.
constexpr std::int64_t kMaxClockSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::duration::max())
        .count();

// from_chars must take the whole text: "5s" stops before the end and is rejected, as is empty
// text. The range is symmetric around zero.
std::expected<std::int64_t, std::string> parse_seconds(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value > kMaxClockSeconds ||
        value < -kMaxClockSeconds) {
        return std::unexpected("--now takes whole Unix seconds from -" +
                               std::to_string(kMaxClockSeconds) + " to " +
                               std::to_string(kMaxClockSeconds) + ", not `" + text + "`");
    }
    return value;
}

// Exact, case-sensitive match in list order; "Left" gives "unknown button `Left`".
template <typename T>
std::expected<T, std::string> pick(std::string_view text, std::string_view what,
                                   std::initializer_list<std::pair<std::string_view, T>> choices) {
    for (const auto& [name, value] : choices) {
        if (name == text) {
            return value;
        }
    }
    return std::unexpected("unknown " + std::string(what) + " `" + std::string(text) + "`");
}

// Missing button, state and kind default to left, up and click.
std::expected<TrayIconEvent, std::string> read_tray_click(const OrderedJson& args) {
    const commands::Arguments reader(kTrayClickName, args);
    auto x = reader.number("x");
    auto y = reader.number("y");
    auto button = reader.optional_text("button");
    auto state = reader.optional_text("state");
    auto kind = reader.optional_text("kind");
    // All five fields are read first, and the first failure in the order x, y, button, state, kind
    // is the one returned.
    for (const auto* error :
         {x ? nullptr : &x.error(), y ? nullptr : &y.error(), button ? nullptr : &button.error(),
          state ? nullptr : &state.error(), kind ? nullptr : &kind.error()}) {
        if (error != nullptr) {
            return std::unexpected(*error);
        }
    }
    using Event = TrayIconEvent;
    auto chosen_button = pick<Event::Button>(button->value_or("left"), "button",
                                             {{"left", Event::Button::Left},
                                              {"right", Event::Button::Right},
                                              {"middle", Event::Button::Middle}});
    auto chosen_state = pick<Event::ButtonState>(
        state->value_or("up"), "button state",
        {{"up", Event::ButtonState::Up}, {"down", Event::ButtonState::Down}});
    auto chosen_kind = pick<Event::Kind>(kind->value_or("click"), "event kind",
                                         {{"click", Event::Kind::Click},
                                          {"double_click", Event::Kind::DoubleClick},
                                          {"enter", Event::Kind::Enter},
                                          {"move", Event::Kind::Move},
                                          {"leave", Event::Kind::Leave}});
    // Choice errors are reported in the order button, state, kind.
    if (!chosen_button) {
        return std::unexpected(chosen_button.error());
    }
    if (!chosen_state) {
        return std::unexpected(chosen_state.error());
    }
    if (!chosen_kind) {
        return std::unexpected(chosen_kind.error());
    }
    return Event{*chosen_kind, *chosen_button, *chosen_state, *x, *y};
}

// The tray is not a command: these run its handlers the way the shell would on a click.
std::optional<CommandAnswer> drive_tray(Context& context, const InvokeRequest& request,
                                        const OrderedJson& args) {
    // Answers null once the handler has run, and any other name gets nullopt so the caller sends
    // it to the dispatcher.
    if (request.name == kTrayClickName) {
        auto event = read_tray_click(args);
        if (!event) {
            return std::unexpected(event.error());
        }
        tray_icon_click_handler(context, *event);
        return OrderedJson(nullptr);
    }
    if (request.name == kTrayMenuName) {
        auto id = commands::Arguments(kTrayMenuName, args).text("id");
        if (!id) {
            return std::unexpected(id.error());
        }
        tray_menu_handler(context, *id);
        return OrderedJson(nullptr);
    }
    return std::nullopt;
}

// Most commands run on a worker; the runner waits for the answer, so every effect of the command
// is logged, in the order the command made it, before the answer is printed.
CommandAnswer dispatch_and_wait(Context& context, const InvokeRequest& request, ParsedJson args) {
    // The promise is held by a shared_ptr that the respond callback captures, so it stays alive as
    // long as any copy of that callback.
    auto answer = std::make_shared<std::promise<CommandAnswer>>();
    std::future<CommandAnswer> answered = answer->get_future();
    CommandDispatcher dispatcher(context);
    const bool known = dispatcher.dispatch(Invocation{
        .name = request.name,
        .args = std::move(args),
        .window_label = request.window,
        .respond = [answer](CommandAnswer value) { answer->set_value(std::move(value)); },
    });
    // An unknown name returns at once without waiting on the future.
    if (!known) {
        return std::unexpected("command " + request.name + " not found");
    }
    // Blocks until the command calls respond.
    return answered.get();
}

// Read as the page's script bridge reads them: a repeated key keeps its last value.
std::expected<ParsedJson, std::string> parse_args(const std::string& text) {
    auto parsed = parse_call_arguments(text);
    if (!parsed) {
        // The parser's own message follows the prefix.
        return std::unexpected("JSON-ARGS cannot be read: " + parsed.error());
    }
    return parsed;
}

}  // namespace

// Flags may come anywhere among the positional arguments, and a repeated --window or --now keeps
// its last value. Any other text, including an unknown flag such as "--foo", counts as positional.
std::expected<InvokeRequest, std::string> parse_invoke_request(std::span<const std::string> args) {
    InvokeRequest request;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--open-fails") {
            request.open_fails = true;
        } else if (arg == "--window" || arg == "--now") {
            // "--window" as the last argument gives "--window needs a value".
            if (i + 1 >= args.size()) {
                return std::unexpected(arg + " needs a value");
            }
            // The value is consumed here, so a label such as "--open-fails" after --window is
            // taken as the label and not as a flag.
            const std::string& value = args[++i];
            if (arg == "--window") {
                request.window = value;
            } else {
                auto seconds = parse_seconds(value);
                if (!seconds) {
                    return std::unexpected(seconds.error());
                }
                request.now = *seconds;
            }
        } else {
            positional.push_back(arg);
        }
    }
    // One name and at most one JSON text: `ping '{}' extra` is rejected with the usage line.
    if (positional.empty() || positional.size() > 2) {
        return std::unexpected(
            "usage: torlu-invoke NAME ['JSON-ARGS'] [--window LABEL] [--now UNIX-SECONDS] "
            "[--open-fails]");
    }
    request.name = positional[0];
    if (positional.size() == 2) {
        request.args_text = positional[1];
    }
    return request;
}

namespace {

int invoke_and_print(const InvokeRequest& request, const platform::Environment& env,
                     std::ostream& out, std::ostream& log_out) {
    // The arguments are read before anything else is built, so unreadable JSON exits 2 without
    // opening the database.
    auto args = parse_args(request.args_text);
    if (!args) {
        log_out << "torlu-invoke: " << args.error() << '\n';
        return kExitUsage;
    }

    // Each entry is written and flushed as it is recorded, so log lines appear in the order
    // operations happened, even while a worker is still running.
    OperationLog log([&log_out](const OrderedJson& entry) {
        log_out << to_compact_text(entry) << '\n' << std::flush;
    });
    std::unique_ptr<platform::Clock> clock;
    // With --now, every body sees the pinned time.
    if (request.now) {
        clock = std::make_unique<platform::FakeClock>(*request.now);
    } else {
        clock = std::make_unique<platform::SystemClock>();
    }
    store::Database database(env);
    AppState state(clock->now_monotonic());
    HeadlessShell shell(log, &name_tray_icon);
    // The tray starts at the collector state the policy file holds, and this start is not logged.
    shell.start_as(policy::load_policy(env).collector_state.state());
    // When AppState's status slot is still alive, the shell's status item is placed in it, so
    // handlers that change the status line reach the logged item.
    if (auto item = state.tray_status_item.lock()) {
        **item = shell.status_item();
    }
    LoggedOpener opener(log, request.open_fails);
    LoggedClipboard clipboard(log);
    // The cloud platform gets the state's shutting-down flag.
    platform::SystemCloudPlatform cloud(env, &state.shutting_down);
    Context context{env, *clock, database, state, shell, opener, clipboard};
    context.cloud = &cloud.get();

    // Tray names are tried first; only a nullopt answer goes on to the dispatcher.
    std::optional<CommandAnswer> answer = drive_tray(context, request, args->json());
    if (!answer) {
        answer = dispatch_and_wait(context, request, std::move(*args));
    }
    if (!*answer) {
        // A rejection prints its text as a JSON string and exits 1.
        out << to_compact_text(OrderedJson(answer->error())) << '\n';
        return kExitRejected;
    }
    // Freed without asking for memory, should the memory for its text run out.
    const ParsedJson result(std::move(**answer));
    out << to_compact_text(result.json()) << '\n';
    return kExitAnswered;
}

}  // namespace

// When memory runs out, invoke_and_print has unwound and freed everything it built before the
// catch ends. Other exceptions are not caught here.
int run_invoke(const InvokeRequest& request, const platform::Environment& env, std::ostream& out,
               std::ostream& log_out) {
    try {
        return invoke_and_print(request, env, out, log_out);
    } catch (const std::bad_alloc&) {
        // Answered below, once what the work built is freed.
    }
    write_memory_short_answer(out, request.name);
    return kExitRejected;
}

}  // namespace torlu::headless
