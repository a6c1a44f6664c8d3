/*
 * Cloud account and assistant arms. Each reads its arguments through `call_with` and passes them
 * with the context to the matching body. The two arms that finish a sign-in, by pairing code or by
 * callback link, send the body's settings result through `with_sync_mode_applied`. Their answer is
 * therefore an error when either the sign-in or the sync-mode step fails.
 */
#include "frame/commands/arms.h"
#include "frame/commands/call_with.h"
#include "frame/commands/command_bodies.h"

namespace torlu::commands::arms {
namespace {

// After a completed sign-in the collector policy follows the account's sync mode; a failure
// there is the command's answer although the sign-in itself went through.
bodies::Outcome<UserSettings> with_sync_mode_applied(Context& context,
                                                     bodies::Outcome<UserSettings> signed_in) {
    // A failed sign-in is answered as it is, and no sync mode is applied.
    if (!signed_in) {
        return signed_in;
    }
    // Only the apply step's error matters; on success its value is dropped.
    if (auto applied = bodies::apply_sync_mode(context, *signed_in); !applied) {
        return std::unexpected(applied.error());
    }
    // The answer is the settings the sign-in returned.
    return signed_in;
}

}  // namespace

CommandAnswer ask_torlu(const Call& call) {
    return call_with(
        call.args, [&](const auto& query) { return bodies::ask_torlu(call.context, query); },
        arg::Text{"query"});
}

CommandAnswer get_mcp_status(const Call& call) {
    return to_answer(bodies::get_mcp_status(call.context));
}

CommandAnswer get_mcp_config_snippet(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& client, const auto& mode) {
            return bodies::get_mcp_config_snippet(call.context, client, mode);
        },
        arg::Text{"client"}, arg::Text{"mode"});
}

CommandAnswer issue_personal_mcp_token(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& label) { return bodies::issue_personal_mcp_token(call.context, label); },
        arg::OptionalText{"label"});
}

CommandAnswer logout_account(const Call& call) {
    // Takes no arguments, so the argument set is never read.
    return to_answer(bodies::logout_account(call.context));
}

CommandAnswer start_browser_login(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& provider) { return bodies::start_browser_login(call.context, provider); },
        arg::Text{"provider"});
}

CommandAnswer complete_pairing_code(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& code) {
            return with_sync_mode_applied(call.context,
                                          bodies::complete_pairing_code(call.context, code));
        },
        arg::Text{"code"});
}

CommandAnswer complete_auth_callback(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& deep_link_url) {
            // The page sends the link under the camel-case key `deepLinkUrl`.
            return with_sync_mode_applied(
                call.context, bodies::complete_auth_callback(call.context, deep_link_url));
        },
        arg::Text{"deepLinkUrl"});
}

}  // namespace torlu::commands::arms
