/*
 * Reads the user's chosen sync mode from the settings row and combines it with the collector
 * policy to decide whether questions may go to the cloud service.
 */
#include "cloud/assistants/cloud_mode.h"

#include "policy/policy_file.h"

namespace torlu::cloud {

bool settings_in_cloud_mode(store::Database& database) {
    auto connection = database.open();
    if (!connection) {
        return false;
    }
    auto statement = connection->prepare("SELECT sync_mode FROM user_settings WHERE id = 1");
    if (!statement) {
        return false;
    }
    auto row = statement->step();
    // A failed step and a query that finds no row with id 1 both count as not being in cloud mode.
    if (!row || !*row) {
        return false;
    }
    auto mode = statement->column_text(0);
    return mode && *mode == "pro_cloud";
}

bool cloud_questions_allowed(Context& context) {
    return settings_in_cloud_mode(context.database) &&
           policy::load_policy(context.env).collector_state.state() != CollectorState::shield;
}

}  // namespace torlu::cloud
