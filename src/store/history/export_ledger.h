#pragma once

#include <expected>
#include <string>

#include "context/context.h"

namespace torlu::store {

// Writes the open threads to a new file in the data folder and returns its path.
std::expected<std::string, std::string> export_encrypted_ledger(Context& context);

}  // namespace torlu::store
