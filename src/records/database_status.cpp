/*
 * Gives DatabaseStatus its JSON forms: keys available, reason and path.
 */
#include "records/database_status.h"

#include "records/json_form.h"

namespace torlu {

TORLU_RECORD_JSON(DatabaseStatus, available, reason, path)

}  // namespace torlu
