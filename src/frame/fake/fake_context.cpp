/*
 * Builds a fake context's environment. LOCALAPPDATA points at the temporary folder's "appdata",
 * and the database defaults to "db/torlu.db" inside it.
 */
#include "frame/fake/fake_context.h"

namespace torlu {

FakeContext::FakeContext(const FakeContextSetup& setup)
    : dir(setup.folder_prefix), clock(setup.now) {
    const std::filesystem::path database_file =
        setup.database_file.empty() ? dir / "db" / "torlu.db" : setup.database_file;
    env.set("LOCALAPPDATA", (dir / "appdata").string());
    env.set("ORVANE_TORLU_DB", database_file.string());
    env.set("COMPUTERNAME", setup.computer_name);
}

}  // namespace torlu
