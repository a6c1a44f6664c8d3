#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "store/sqlite.h"

// Reading and writing a database file the way a test checks it, shared by the store tests.
namespace torlu::testing {

// The first column of the first row as text; the test fails when there is no row.
inline std::string query_text(store::Connection& connection, const std::string& sql) {
    auto statement = connection.prepare(sql);
    EXPECT_TRUE(statement) << statement.error();
    auto row = statement->step();
    EXPECT_TRUE(row && *row) << sql;
    auto value = statement->column_text(0);
    return value ? *value : "<" + value.error() + ">";
}

// The first column of the first row as an integer; the test fails when there is no row.
inline std::int64_t query_int(store::Connection& connection, const std::string& sql) {
    auto statement = connection.prepare(sql);
    EXPECT_TRUE(statement) << statement.error();
    auto row = statement->step();
    EXPECT_TRUE(row && *row) << sql;
    return statement->column_int64(0).value_or(-999);
}

// Runs `sql` on the file itself (created with its folder if need be), without the application's
// schema set-up: how a test lays down what an older version or the collector left behind.
inline void execute_directly(const std::filesystem::path& file, const std::string& sql) {
    std::filesystem::create_directories(file.parent_path());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &raw), SQLITE_OK);
    store::Connection connection(raw);
    auto done = connection.execute_batch(sql);
    ASSERT_TRUE(done) << done.error() << "\n" << sql;
}

}  // namespace torlu::testing
