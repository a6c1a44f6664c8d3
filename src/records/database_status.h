#pragma once

#include <string>

#include "records/record_json.h"

namespace torlu {

// Whether the shared database opens; while it does not, why (`reason`) and which file (`path`).
struct DatabaseStatus {
    bool available = true;
    std::string reason;
    std::string path;
};
TORLU_DECLARE_RECORD_JSON(DatabaseStatus)

}  // namespace torlu
