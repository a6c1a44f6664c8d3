/*
 * Reading answers the stored settings row as JSON. Saving first decodes the whole `settings`
 * argument as a UserSettings record and then stores it.
 */
#include "frame/commands/arms.h"
#include "frame/commands/call_with.h"
#include "store/settings_row.h"

namespace torlu::commands::arms {

CommandAnswer get_settings(const Call& call) {
    return to_answer(store::get_settings(call.context));
}

CommandAnswer save_settings(const Call& call) {
    return call_with(
        call.args,
        [&](const UserSettings& settings) { return store::save_settings(call.context, settings); },
        arg::Settings{"settings"});
}

}  // namespace torlu::commands::arms
