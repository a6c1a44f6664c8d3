/*
 * Builds the assistant status the user is shown. get_mcp_status gathers fresh readings from the
 * policy file, the collector process probe, the saved session and the settings row, and
 * mcp_status_from turns them into three fixed client cards plus the collector pid and the policy's
 * gate list. Only the cloud card's connected flag depends on the readings.
 */
#include "cloud/assistants/mcp_status.h"

#include "cloud/assistants/cloud_mode.h"
#include "cloud/saved_session.h"
#include "privacy/health/collector_probe.h"
#include "records/json.h"

namespace torlu::cloud {
namespace {

// tool_count is read before `tools` is moved into the card, because the moved-from vector's size
// could no longer be relied on.
McpClient client_card(std::string id, std::string name, bool connected, std::string description,
                      std::vector<std::string> tools) {
    const auto tool_count = tools.size();
    return {std::move(id), std::move(name),        connected,
            tool_count,    std::move(description), std::move(tools)};
}

// Counts as signed in only when the session parsed to an object whose "token" is a non-empty
// string; a missing session, a non-object or an empty token all give false.
bool holds_token(const std::optional<ParsedJson>& session) {
    if (!session || !session->json().is_object()) {
        return false;
    }
    const OrderedJson& value = session->json();
    const auto token = value.find("token");
    return token != value.end() && token->is_string() &&
           !token->get_ref<const std::string&>().empty();
}

}  // namespace

McpStatus mcp_status_from(const AssistantReadings& readings) {
    // Example: with sync disabled in the policy this is false even with a token; with sync
    // enabled, no token but cloud mode chosen, it is true.
    const bool cloud_connected = readings.policy.cloud_sync_enabled &&
                                 (readings.session_has_token || readings.settings_in_cloud_mode);
    McpStatus status;
    status.daemonPid = readings.collector_pid;
    status.clients.push_back(
        client_card("orvane-v1", "Orvane Assistant", true,
                    "Reads your prioritized local work threads so you can pick up quickly.",
                    {"Search Work", "Open Loops", "Resume Workspace"}));
    status.clients.push_back(
        client_card("opencode-cli", "Terminal & Editor Hook", true,
                    "Links PowerShell 7 and editor activity directly to your active task.",
                    {"Shell Checkpoints", "Active Folder", "Quick Pin"}));
    status.clients.push_back(
        client_card("kelmor-cf", "Encrypted Cloud Sync", cloud_connected,
                    "Optional end-to-end encrypted backup for syncing across your devices.",
                    {"Encrypted Batch", "Remote Recall"}));
    status.policies = readings.policy.gate_policies;
    return status;
}

McpStatus get_mcp_status(Context& context) {
    AssistantReadings readings;
    readings.policy = policy::load_policy(context.env);
    // Without a running collector the pid keeps its default of 0.
    if (auto collector = privacy::probe_collector_process(context.process_probe)) {
        readings.collector_pid = collector->pid;
    }
    readings.session_has_token = holds_token(read_saved_session(context));
    readings.settings_in_cloud_mode = settings_in_cloud_mode(context.database);
    return mcp_status_from(readings);
}

}  // namespace torlu::cloud
