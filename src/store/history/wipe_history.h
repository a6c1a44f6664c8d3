#pragma once

#include <expected>
#include <string>

#include "context/context.h"

namespace torlu::store {

// Deletes every event, thread and edge, resets the sync mark and compacts the file. The vault
// page asks for the same wipe under its own name.
std::expected<void, std::string> wipe_local_history(Context& context);

}  // namespace torlu::store
