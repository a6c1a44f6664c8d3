#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/settings_row.h"
#include "support/test_context.h"

namespace torlu::testing {

// A fresh database whose user has a profile folder with a Desktop, so the watched-folder defaults
// resolve, and helpers to run SQL against it and read the saved settings back.
class SettingsFixture : public ::testing::Test {
  protected:
    SettingsFixture() {
        std::filesystem::create_directories(fixture.dir / "profile" / "Desktop");
        fixture.env.set("USERPROFILE", (fixture.dir / "profile").string());
    }

    void execute(const std::string& sql) {
        auto connection = fixture.database.open();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute_batch(sql)) << sql;
    }

    UserSettings saved_copy() {
        auto settings = store::get_settings(fixture.context);
        EXPECT_TRUE(settings) << settings.error();
        return settings.value_or(UserSettings{});
    }

    TestContext fixture;
};

}  // namespace torlu::testing
