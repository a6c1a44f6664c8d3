// A value read from the service, or from the saved-session file, is dropped once there is almost
// no memory left: read as nlohmann's plain values, their teardown first moved every element
// into a list as long as the value, asking for megabytes inside a destructor, and the process
// ended with std::bad_alloc.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "cloud/cloud_request.h"
#include "cloud/protected_files.h"
#include "cloud/saved_session.h"
#include "support/cloud_test_context.h"
#include "support/large_json_text.h"
#include "support/memory_limited_child.h"

namespace torlu::cloud {
namespace {

constexpr std::size_t kHeadroom = 64 * 1024;

struct ServiceValueUnderAMemoryLimit : ::testing::Test {
    // Reads each shape while memory is plentiful, then drops the value in a child that has
    // almost none left.
    void drop_each_shape_with_no_room(
        std::size_t bytes,
        const std::function<std::optional<ParsedJson>(const std::string&)>& read) {
        for (std::string_view shape : testing::kLargeJsonShapes) {
            std::optional<ParsedJson> value = read(testing::large_json_text(shape, bytes));
            ASSERT_TRUE(value) << shape;
            const testing::LimitedRun run = testing::run_with_memory_headroom(kHeadroom, [&] {
                value.reset();
                return std::string("freed");
            });
            EXPECT_EQ(run.outcome, "exit 0") << shape;
            EXPECT_EQ(run.output, "freed") << shape;
        }
    }

    testing::CloudTestContext t;
};

TEST_F(ServiceValueUnderAMemoryLimit, AnAnswerIsFreedWithoutAskingForMemory) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    drop_each_shape_with_no_room(std::size_t{3} << 20, [](const std::string& text) {
        platform::HttpResponse response;
        response.status = 200;
        response.body = text;
        return read_answer_json(response);
    });
}

TEST_F(ServiceValueUnderAMemoryLimit, TheSavedSessionIsFreedWithoutAskingForMemory) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    std::filesystem::create_directories(session_file_path(t.context).parent_path());
    // As large as the file may be, less what sealing adds.
    drop_each_shape_with_no_room(kMaxCredentialFileBytes - 4096, [this](const std::string& text) {
        EXPECT_TRUE(
            write_protected_file(session_file_path(t.context), *dpapi_protect(t.context, text)));
        return read_saved_session(t.context);
    });
}

}  // namespace
}  // namespace torlu::cloud
