#include "frame/startup/leftover_temporaries.h"

#include <chrono>

#include "platform/file_replace.h"

namespace torlu {

void remove_leftover_temporaries(const store::Database& database) {
    // Far longer than any write takes, so another instance's write in progress is left alone.
    constexpr std::chrono::seconds kMinAge(60);
    const auto data_folder = database.app_data_dir();
    platform::remove_stale_temporary_files(data_folder, kMinAge);
    std::error_code error;
    const auto database_folder = database.database_folder();
    if (!std::filesystem::equivalent(data_folder, database_folder, error)) {
        platform::remove_stale_temporary_files(database_folder.empty() ? "." : database_folder,
                                               kMinAge);
    }
}

}  // namespace torlu
