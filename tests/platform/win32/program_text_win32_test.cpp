#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/standard_streams.h"
#include "platform/win32/command_line_arguments.h"
#include "platform/win32/console.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

// The command-line programs read their arguments from the UTF-16 command line and write UTF-8,
// which a console must show as the letters they are.
namespace torlu::platform {
namespace {

struct ArgumentCase {
    const char* name;
    std::wstring command_line;
    std::expected<std::vector<std::string>, std::string> arguments;
};

TEST(CommandLineArgumentsWin32, UnicodeArgumentsReadAsUtf8AndALoneSurrogateIsRefused) {
    const wchar_t high = static_cast<wchar_t>(0xD834);
    const wchar_t low = static_cast<wchar_t>(0xDD1E);
    const ArgumentCase cases[] = {
        {"letters of every plane",
         L"torlu-invoke.exe get_thread_detail \"{\\\"threadId\\\":\\\"caf\u00e9 \u65e5\u672c "
         L"\U0001D11E\\\"}\"",
         std::vector<std::string>{"get_thread_detail",
                                  "{\"threadId\":\"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC "
                                  "\xF0\x9D\x84\x9E\"}"}},
        {"no arguments", L"torlu-invoke.exe", std::vector<std::string>{}},
        {"an empty argument", L"seed-db.exe --db \"\"", std::vector<std::string>{"--db", ""}},
        {"a high surrogate alone", L"seed-db.exe --db C:\\x" + std::wstring(1, high) + L".db",
         std::unexpected("argument 2 cannot be read: it holds an unpaired UTF-16 surrogate, which "
                         "is no Unicode text")},
        {"a low surrogate alone", L"torlu-invoke.exe " + std::wstring(1, low) + L" {}",
         std::unexpected("argument 1 cannot be read: it holds an unpaired UTF-16 surrogate, which "
                         "is no Unicode text")},
        {"a pair in the wrong order", L"torlu-invoke.exe ask_torlu x" + std::wstring{low, high},
         std::unexpected("argument 2 cannot be read: it holds an unpaired UTF-16 surrogate, which "
                         "is no Unicode text")},
    };
    for (const ArgumentCase& c : cases) {
        EXPECT_EQ(arguments_of_command_line(c.command_line.c_str()), c.arguments) << c.name;
    }
}

// Swaps the process's standard output and error handles for the test's lifetime.
class StandardHandles {
  public:
    StandardHandles(HANDLE out, HANDLE err)
        : out_(GetStdHandle(STD_OUTPUT_HANDLE)), err_(GetStdHandle(STD_ERROR_HANDLE)) {
        SetStdHandle(STD_OUTPUT_HANDLE, out);
        SetStdHandle(STD_ERROR_HANDLE, err);
    }
    StandardHandles(const StandardHandles&) = delete;
    StandardHandles& operator=(const StandardHandles&) = delete;
    ~StandardHandles() {
        SetStdHandle(STD_OUTPUT_HANDLE, out_);
        SetStdHandle(STD_ERROR_HANDLE, err_);
    }

  private:
    HANDLE out_;
    HANDLE err_;
};

UniqueHandle open_console_output() {
    const auto open = [] {
        return UniqueHandle(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    };
    UniqueHandle console = open();
    if (!console && AllocConsole()) {
        console = open();
    }
    return console;
}

TEST(ConsoleWin32, OnlyAConsoleCountsAsOne) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    const UniqueHandle pipe_read(read_end);
    const UniqueHandle pipe_write(write_end);
    EXPECT_FALSE(is_console(pipe_write.get()));

    const UniqueHandle nul(
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(nul);
    EXPECT_FALSE(is_console(nul.get()));
    EXPECT_FALSE(is_console(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(is_console(nullptr));

    const UniqueHandle console = open_console_output();
    if (!console) {
        GTEST_SKIP() << "no console to be had here";
    }
    EXPECT_TRUE(is_console(console.get()));
}

// Output to pipes and files is left as bytes; a console is switched to UTF-8 while the program
// writes, shows the letters themselves, and gets its own code page back at the end.
TEST(ConsoleWin32, AConsoleShowsUtf8WhileAPipeGetsTheBytes) {
    const UniqueHandle console = open_console_output();
    if (!console) {
        GTEST_SKIP() << "no console to be had here";
    }
    constexpr UINT kOem = 437;
    ASSERT_TRUE(SetConsoleOutputCP(kOem));

    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    const UniqueHandle pipe_read(read_end);
    const UniqueHandle pipe_write(write_end);
    {
        const StandardHandles piped(pipe_write.get(), pipe_write.get());
        const Utf8StandardStreams streams;
        EXPECT_EQ(GetConsoleOutputCP(), kOem) << "a pipe leaves the console alone";
    }
    {
        const StandardHandles to_console(console.get(), pipe_write.get());
        {
            const Utf8StandardStreams streams;
            EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));

            CONSOLE_SCREEN_BUFFER_INFO before{};
            const std::string text = "caf\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
            DWORD written = 0;
            if (GetConsoleScreenBufferInfo(console.get(), &before) &&
                WriteFile(console.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                          nullptr)) {
                std::wstring shown(8, L'\0');
                DWORD read = 0;
                if (ReadConsoleOutputCharacterW(console.get(), shown.data(), 8,
                                                before.dwCursorPosition, &read)) {
                    // Wide letters may take two cells each; the first ones say enough.
                    EXPECT_EQ(shown.substr(0, 5), L"caf\u00e9-") << narrow(shown);
                }
            }
        }
        EXPECT_EQ(GetConsoleOutputCP(), kOem) << "the console gets its code page back";
    }
}

}  // namespace
}  // namespace torlu::platform
