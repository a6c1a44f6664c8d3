#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>

#include "policy/policy_file.h"
#include "store/history/export_ledger.h"
#include "support/posix/file_mode.h"
#include "support/test_context.h"

namespace torlu::store {
namespace {

namespace fs = std::filesystem;

using testing::mode_of;

// Sets the umask for one test and gives the old one back.
class Umask {
  public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { ::umask(old_); }

  private:
    mode_t old_;
};

// A first start under the usual umask 022 with the data folder in the XDG data home: what the
// application creates is its user's alone, and what was there keeps the mode its owner gave it.
TEST(PrivateData, ANewDataFolderAndItsFilesAreTheUsersAloneAndOldOnesKeepTheirModes) {
    const Umask umask(022);
    struct Case {
        const char* name;
        std::function<void(const fs::path& data_home)> before;
        std::map<std::string, mode_t> modes;  // relative to the data home's parent
    };
    const auto data_folder_of = [](const fs::path& home) { return home / "OrvaneTorlu"; };
    const Case cases[] = {
        {"nothing there yet",
         [](const fs::path&) {},
         {{"xdg", 0700},
          {"xdg/share", 0700},
          {"xdg/share/OrvaneTorlu", 0700},
          {"xdg/share/OrvaneTorlu/torlu.db", 0600},
          {"xdg/share/OrvaneTorlu/torlu.db-wal", 0600},
          {"xdg/share/OrvaneTorlu/torlu.db-shm", 0600},
          {"xdg/share/OrvaneTorlu/collector-policy.json", 0600}}},
        {"folders of other modes",
         [&](const fs::path& home) {
             fs::create_directories(data_folder_of(home));
             ::chmod(home.parent_path().c_str(), 0751);
             ::chmod(home.c_str(), 0755);
             ::chmod(data_folder_of(home).c_str(), 0750);
         },
         {{"xdg", 0751},
          {"xdg/share", 0755},
          {"xdg/share/OrvaneTorlu", 0750},
          {"xdg/share/OrvaneTorlu/torlu.db", 0600},
          {"xdg/share/OrvaneTorlu/collector-policy.json", 0600}}},
        {"files of other modes",
         [&](const fs::path& home) {
             fs::create_directories(data_folder_of(home));
             for (const char* name : {"torlu.db", "collector-policy.json"}) {
                 std::ofstream(data_folder_of(home) / name);
                 ::chmod((data_folder_of(home) / name).c_str(), 0640);
             }
         },
         {{"xdg/share/OrvaneTorlu", 0755},
          {"xdg/share/OrvaneTorlu/torlu.db", 0640},
          {"xdg/share/OrvaneTorlu/torlu.db-wal", 0640},
          {"xdg/share/OrvaneTorlu/collector-policy.json", 0640}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestContext t;
        const fs::path root = t.dir.path() / "home";
        t.env.unset("LOCALAPPDATA");
        t.env.unset("ORVANE_TORLU_DB");
        t.env.set("XDG_DATA_HOME", (root / "xdg" / "share").string());
        fs::create_directories(root);
        c.before(root / "xdg" / "share");

        auto connection = t.database.open();
        ASSERT_TRUE(connection) << connection.error();
        ASSERT_TRUE(policy::change_policy(t.state, t.env, [](policy::PolicyFile&) {}));
        auto exported = export_encrypted_ledger(t.context);
        ASSERT_TRUE(exported) << exported.error();
        EXPECT_EQ(mode_of(*exported), 0600u) << "a new export";

        for (const auto& [path, mode] : c.modes) {
            EXPECT_EQ(mode_of(root / path), mode) << path;
        }
    }
}

// With the database kept elsewhere, the export may be the first to need the data folder: a fresh
// LOCALAPPDATA or XDG data home gets it made the user's alone, as every other writer makes it.
TEST(PrivateData, AnExportMakesAMissingDataFolderOwnerOnly) {
    const Umask umask(022);
    struct Case {
        const char* variable;
        const char* data_home;  // relative to the test's home
    };
    for (const Case c :
         {Case{"LOCALAPPDATA", "local/appdata"}, Case{"XDG_DATA_HOME", "xdg/share"}}) {
        SCOPED_TRACE(c.variable);
        testing::TestContext t;
        const fs::path root = t.dir.path() / "home";
        fs::create_directories(root);
        t.env.unset("LOCALAPPDATA");
        t.env.set(c.variable, (root / c.data_home).string());
        t.env.set("ORVANE_TORLU_DB", (t.dir.path() / "elsewhere" / "torlu.db").string());

        auto exported = export_encrypted_ledger(t.context);
        ASSERT_TRUE(exported) << exported.error();
        const fs::path folder = root / c.data_home / "OrvaneTorlu";
        EXPECT_EQ(fs::path(*exported).parent_path(), folder);
        EXPECT_EQ(mode_of(*exported), 0600u);
        for (fs::path at = folder; at != root; at = at.parent_path()) {
            EXPECT_EQ(mode_of(at), 0700u) << at;
        }
    }
}

}  // namespace
}  // namespace torlu::store
