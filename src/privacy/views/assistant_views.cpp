/*
 * Defines the JSON forms of the two assistant view records from their listed fields.
 */
#include "privacy/views/assistant_views.h"

#include "records/json_form.h"

namespace torlu {

TORLU_RECORD_JSON(McpClient, id, name, connected, toolCount, description, tools)

TORLU_RECORD_JSON(McpStatus, daemonPid, clients, policies, lastHandoffMessage)

}  // namespace torlu
