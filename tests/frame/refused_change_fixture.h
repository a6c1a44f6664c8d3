#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands_fixture.h"
#include "policy/policy_file.h"
#include "support/collector_rows_text.h"

namespace torlu::testing {

// Everything a refused change must leave as it was: what the pages show after a refresh (the
// settings row, the vault's view), the `sync_state` key the collector reads, and the file's bytes.
struct ChangeWitness {
    std::string settings;
    std::string vault;
    std::string sync_state;
    std::string file;
    bool operator==(const ChangeWitness&) const = default;
};

inline void PrintTo(const ChangeWitness& w, std::ostream* out) {
    *out << "settings " << w.settings << "\nvault " << w.vault << "\nsync_state " << w.sync_state
         << "\nfile of " << w.file.size() << " bytes";
}

// The writers that change the settings row or `sync_state` along with the policy file.
struct RowAndFileWriter {
    std::string name;
    OrderedJson args;
};

class RefusedChangeFixture {
  public:
    RefusedChangeFixture() {
        std::filesystem::create_directories(fixture.dir / "profile" / "Desktop");
        fixture.env.set("USERPROFILE", (fixture.dir / "profile").string());
    }

    std::string answer_text(const std::string& name, OrderedJson args = OrderedJson::object()) {
        auto answer = fixture.invoke(name, std::move(args));
        if (!answer) {
            return "<not a command>";
        }
        return *answer ? (*answer)->dump() : "refused: " + answer->error();
    }

    std::string read_file(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return in ? text.str() : "<none>";
    }

    ChangeWitness witness() {
        return ChangeWitness{
            .settings = answer_text("get_settings"),
            .vault = answer_text("get_vault_policy"),
            .sync_state = collector_state_key(fixture.database),
            .file = read_file(policy::policy_path(fixture.env)),
        };
    }

    // Pause, Private Shield, the state switch and a settings save from the page's copy.
    std::vector<RowAndFileWriter> writers() {
        auto settings = fixture.invoke("get_settings", OrderedJson::object());
        OrderedJson page = settings && *settings ? **settings : OrderedJson::object();
        page["briefThreshold"] = 50;
        page["blockedApps"] = {"Slack"};
        page["watchedFolders"] = OrderedJson::array();
        return {
            {"set_capture_paused", {{"minutes", 30}}},
            {"set_collector_state", {{"state", "paused"}}},
            {"set_collector_state", {{"state", "shield"}}},
            {"update_vault_policy", {{"patch", {{"privateShield", true}}}}},
            {"save_settings", {{"settings", page}}},
        };
    }

    // Each writer is refused with `problem` in its answer, and leaves everything as it was.
    void expect_every_writer_refused(const std::string& problem) {
        const ChangeWitness before = witness();
        for (const auto& writer : writers()) {
            SCOPED_TRACE(writer.name + " " + writer.args.dump().substr(0, 80));
            const std::string answer = answer_text(writer.name, writer.args);
            EXPECT_NE(answer.find(problem), std::string::npos) << answer;
            EXPECT_EQ(witness(), before);
        }
    }

    FrameFixture fixture;
};

}  // namespace torlu::testing
