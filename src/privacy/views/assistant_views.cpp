#include "privacy/views/assistant_views.h"

#include "records/view_json.h"

namespace torlu {

using views::list_value;
using views::optional_text;
using views::text_list;

OrderedJson mcp_client_to_json(const McpClient& client) {
    OrderedJson out = OrderedJson::object();
    out["id"] = client.id;
    out["name"] = client.name;
    out["connected"] = client.connected;
    out["toolCount"] = client.toolCount;
    out["description"] = client.description;
    out["tools"] = text_list(client.tools);
    return out;
}

OrderedJson mcp_status_to_json(const McpStatus& status) {
    OrderedJson out = OrderedJson::object();
    out["daemonPid"] = status.daemonPid;
    out["clients"] = list_value(status.clients, mcp_client_to_json);
    out["policies"] = policy::gate_policy_to_json(status.policies);
    out["lastHandoffMessage"] = optional_text(status.lastHandoffMessage);
    return out;
}

OrderedJson direct_link_to_json(const DirectLink& link) {
    OrderedJson out = OrderedJson::object();
    out["label"] = link.label;
    out["uri"] = link.uri;
    out["kind"] = link.kind;
    return out;
}

OrderedJson ask_answer_to_json(const AskAnswer& answer) {
    OrderedJson out = OrderedJson::object();
    out["headline"] = answer.headline;
    out["body"] = answer.body;
    out["goalReminder"] = answer.goalReminder;
    out["matchedThreadId"] = optional_text(answer.matchedThreadId);
    out["matchedThreadTitle"] = optional_text(answer.matchedThreadTitle);
    out["directLinks"] = list_value(answer.directLinks, direct_link_to_json);
    out["hasExactMatch"] = answer.hasExactMatch;
    out["source"] = answer.source;
    out["aiBackend"] = optional_text(answer.aiBackend);
    return out;
}

void serialize_mcp_client(const McpClient& client, std::string& out) {
    out += to_compact_text(mcp_client_to_json(client));
}

void serialize_mcp_status(McpStatus status, std::string& out) {
    out += to_compact_text(mcp_status_to_json(status));
}

void serialize_direct_link(const DirectLink& link, std::string& out) {
    out += to_compact_text(direct_link_to_json(link));
}

void serialize_ask_answer(AskAnswer answer, std::string& out) {
    out += to_compact_text(ask_answer_to_json(answer));
}

}  // namespace torlu
