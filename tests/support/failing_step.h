#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

// A real stepping error halfway through a result, on the connections the code under test opens
// itself: while a `FailingStep` lives, every connection opened in this process carries its own
// SQL lower(), which folds ASCII as the built-in one does but fails the statement's step on a
// text holding `kFailingStepMarker`. Rows holding the marker must be written before it starts
// (the partial thread index evaluates lower() on every write).
namespace torlu::testing {

inline constexpr std::string_view kFailingStepMarker = "fail-this-step";

class FailingStep {
  public:
    FailingStep() { sqlite3_auto_extension(entry()); }
    ~FailingStep() { sqlite3_cancel_auto_extension(entry()); }
    FailingStep(const FailingStep&) = delete;
    FailingStep& operator=(const FailingStep&) = delete;

  private:
    using Entry = void (*)();

    static Entry entry() { return reinterpret_cast<Entry>(&install); }

    static int install(sqlite3* db, char** /*error*/, const sqlite3_api_routines* /*api*/) {
        return sqlite3_create_function_v2(db, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                          nullptr, &lower_or_fail, nullptr, nullptr, nullptr);
    }

    static void lower_or_fail(sqlite3_context* context, int /*count*/, sqlite3_value** values) {
        if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
        const auto* bytes = sqlite3_value_text(values[0]);
        std::string text(reinterpret_cast<const char*>(bytes), sqlite3_value_bytes(values[0]));
        if (text.find(kFailingStepMarker) != std::string::npos) {
            sqlite3_result_error(context, "stepping failed on purpose", -1);
            return;
        }
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
};

}  // namespace torlu::testing
