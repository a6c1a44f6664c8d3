#pragma once

#include <string>
#include <vector>

#include "cloud/ask/direct_links.h"
#include "store/database.h"

namespace torlu::cloud {

// Adds to `links` the addresses and paths of the 400 newest recorded events whose window title
// or payload holds one of `tokens`, newest first. Events of this application and its siblings
// are left out. A database that cannot be read adds what was found before the failure.
void add_event_links(store::Database& database, const std::vector<std::string>& tokens,
                     DirectLinks& links);

}  // namespace torlu::cloud
