#include "frame/startup/first_database_open.h"

namespace torlu {

void open_database_once(store::Database& database) {
    (void)database.open();
}

}  // namespace torlu
