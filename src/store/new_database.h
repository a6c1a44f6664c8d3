#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/file_stamp.h"
#include "store/sqlite.h"

namespace torlu::store {

// Makes the database where no file stands at `path` (where a link there leads, when it is one).
// A new file beside it, under a temporary name no other program opens, gets `set_up`'s tables in
// write-ahead-log mode; every page goes into the file itself and its log is closed; only then does
// it take the name, and only while nothing stands there. So no page of the set-up ever waits in a
// log beside the path, to be read into whatever file is put there later (a copy put back), and a
// file another program made meanwhile is left as it is.
// The stamp of the file put at the path; nothing when none was (a file appeared there, the set-up
// failed, the folder or the file system refused): the caller goes on with what stands there then.
std::optional<platform::FileStamp> make_missing_database(
    const std::filesystem::path& path, const std::function<DbResult<void>(Connection&)>& set_up);

}  // namespace torlu::store
