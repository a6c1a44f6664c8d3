#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cloud/ask/ask_answer.h"
#include "policy/policy_file.h"
#include "privacy/views/assistant_views.h"
#include "privacy/views/privacy_views.h"
#include "records/database_status.h"
#include "records/json_form.h"
#include "records/user_settings.h"
#include "records/work_memory_views.h"
#include "records/work_thread.h"

// The pages' TypeScript interfaces (web/src/records/types.ts) repeat the records' JSON forms. The
// web tests check them against a committed list of every record's keys, in order; this test
// keeps that list the records' own. It writes the list as the records give it into the working
// folder, so that a record that changed on purpose is brought in by copying the file over.
namespace torlu {
namespace {

using policy::ExclusionRule;
using policy::GatePolicy;

// A record's name and its keys in the order its JSON form writes them.
template <typename Record>
std::pair<const char*, OrderedJson> record(const char* name) {
    const OrderedJson form = to_ordered_json(Record{});
    OrderedJson keys = OrderedJson::array();
    for (const auto& field : form.items()) {
        keys.push_back(field.key());
    }
    return {name, keys};
}

OrderedJson native_record_keys() {
    const std::pair<const char*, OrderedJson> records[] = {
        record<UserSettings>("UserSettings"),
        record<ThreadChip>("ThreadChip"),
        record<WorkThread>("WorkThread"),
        record<WindowItem>("WindowItem"),
        record<ChromeTab>("ChromeTab"),
        record<WindowLayoutItem>("WindowLayoutItem"),
        record<ThreadDetail>("ThreadDetail"),
        record<DatabaseStatus>("DatabaseStatus"),
        record<RestoreResult>("RestoreResult"),
        record<BriefStats>("BriefStats"),
        record<RecapItem>("RecapItem"),
        record<HourCadence>("HourCadence"),
        record<ClipboardItem>("ClipboardItem"),
        record<DailyBrief>("DailyBrief"),
        record<TimelineSnapshot>("TimelineSnapshot"),
        record<DirectLink>("DirectLink"),
        record<AskAnswer>("AskAnswer"),
        record<GatePolicy>("GatePolicy"),
        record<McpClient>("McpClient"),
        record<McpStatus>("McpStatus"),
        record<ExclusionRule>("ExclusionRule"),
        record<VaultPolicy>("VaultPolicy"),
        record<PrivacyReasonCount>("PrivacyReasonCount"),
        record<PrivacyStats>("PrivacyStats"),
        record<CapturePrimitive>("CapturePrimitive"),
        record<CollectorHealth>("CollectorHealth"),
    };
    OrderedJson all = OrderedJson::object();
    for (const auto& [name, keys] : records) {
        all[name] = keys;
    }
    return all;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RecordKeysTest, TheCommittedKeyListIsTheRecordsOwn) {
    const std::string actual = native_record_keys().dump(2) + "\n";
    const std::filesystem::path written = std::filesystem::absolute("record-keys.json");
    std::ofstream(written) << actual;
    EXPECT_EQ(read_text(TORLU_RECORD_KEYS_FILE), actual)
        << "The records' JSON forms changed: copy " << written.string() << " over "
        << TORLU_RECORD_KEYS_FILE << " and bring web/src/records/types.ts in line.";
}

}  // namespace
}  // namespace torlu
