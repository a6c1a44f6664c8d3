#include "frame/startup/interrupted_logout.h"

#include "cloud/protected_files.h"

namespace torlu {

void settle_interrupted_logout(store::Database& database) {
    (void)cloud::try_lock_cloud_credentials(database);
}

}  // namespace torlu
