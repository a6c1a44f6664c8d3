#pragma once

#include "store/database.h"

namespace torlu {

// A write cut short by a crash or a kill can leave its temporary file behind. At start those of a
// minute or more are removed from the data folder and, when the database lies elsewhere, from
// the database's folder, where the cloud credentials are written.
void remove_leftover_temporaries(const store::Database& database);

}  // namespace torlu
