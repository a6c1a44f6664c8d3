#pragma once

#include "store/database.h"

namespace torlu {

// A logout killed half-way leaves the saved session set aside. At start the credential lock is
// taken once, when free, which settles it (back in place while the settings row names the
// account, deleted once it does not) before any page reads the session. Nothing is reported: a
// busy lock has a holder that settled when it took it, and what fails is tried again by the
// next holder. Run once the database opens.
void settle_interrupted_logout(store::Database& database);

}  // namespace torlu
