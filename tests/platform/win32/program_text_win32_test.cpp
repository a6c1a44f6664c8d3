/*
 * Tests how the Windows command-line programs handle text. Arguments from a UTF-16 command line
 * become UTF-8, or are refused with a numbered message when they hold an unpaired surrogate. The
 * console output code page is switched to UTF-8 only when a standard stream is a console, and
 * restored only if the switch happened. The switching decision is tested through injected
 * ConsoleCalls, and the last test uses a real console when one can be opened.
 */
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

// The expected result is either the arguments after the program name or the exact error text.
struct ArgumentCase {
    const char* name;
    std::wstring command_line;
    std::expected<std::vector<std::string>, std::string> arguments;
};

TEST(CommandLineArgumentsWin32, UnicodeArgumentsReadAsUtf8AndALoneSurrogateIsRefused) {
    // Surrogate code units are built from numbers because a universal character name may not name
    // a surrogate in a string literal.
    const wchar_t high = static_cast<wchar_t>(0xD834);
    const wchar_t low = static_cast<wchar_t>(0xDD1E);
    // Error messages count arguments from 1 after the program name: in the seed-db case, --db is
    // argument 1 and the path holding the surrogate is argument 2. A low unit followed by a high
    // one is unpaired, since a pair must start high. In the first case, the quoted JSON with
    // escaped quotes comes back as one argument.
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
    // The current handles are saved before being replaced so the destructor can put them back.
    // Copying is deleted so they are restored exactly once.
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

// Opens the console screen buffer directly. If the process has no console, it allocates one and
// tries again, returning an empty handle when both attempts fail.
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

// is_console must say no for a pipe, the NUL device, an invalid handle, a null handle and a disk
// file.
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

    // Created in the current folder with delete-on-close, so nothing remains once the handle
    // closes.
    const UniqueHandle file(CreateFileW(L"torlu-console-test.txt", GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(file);
    EXPECT_FALSE(is_console(file.get()));
}

struct ConsoleCase {
    const char* name;
    bool out_is_console;
    bool err_is_console;
    UINT code_page;        // the console's before
    bool switch_refused;   // the console refuses the change
    UINT to_put_back;      // what the switch answers
    UINT code_page_after;  // the console's while the program runs
};

// The choice behind the standard streams: only a console is switched, and only a switch that
// took place is undone at the end.
TEST(ConsoleWin32, OnlyAConsoleIsSwitchedToUtf8AndOnlyASwitchIsUndone) {
    // to_put_back is what the switch returns to restore at the end, and 0 means nothing to
    // restore. That holds when no stream is a console, when the console is already UTF-8, or when
    // the change is refused, which leaves the old code page in place.
    const ConsoleCase cases[] = {
        {"both to pipes or files", false, false, 437, false, 0, 437},
        {"output to a console", true, false, 437, false, 437, CP_UTF8},
        {"errors to a console", false, true, 850, false, 850, CP_UTF8},
        {"both to a console", true, true, 1252, false, 1252, CP_UTF8},
        {"a console in UTF-8 already", true, true, CP_UTF8, false, 0, CP_UTF8},
        {"a console that refuses", true, false, 437, true, 0, 437},
    };
    // Two distinct handle values that only the fake is_console compares; no system call receives
    // them.
    const auto out = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x10));
    const auto err = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x20));
    for (const ConsoleCase& c : cases) {
        // A local copy that the fake calls read and change, so the test can see what the switch
        // left behind.
        UINT code_page = c.code_page;
        const ConsoleCalls calls{
            .is_console =
                [&](HANDLE handle) {
                    return (handle == out && c.out_is_console) ||
                           (handle == err && c.err_is_console);
                },
            .output_code_page = [&] { return code_page; },
            .set_output_code_page =
                [&](UINT wanted) {
                    if (c.switch_refused) {
                        return false;
                    }
                    code_page = wanted;
                    return true;
                },
        };
        // For "output to a console": out counts as a console, 437 is read, the switch to CP_UTF8
        // succeeds, and 437 comes back as the page to restore.
        EXPECT_EQ(switch_console_to_utf8(out, err, calls), c.to_put_back) << c.name;
        EXPECT_EQ(code_page, c.code_page_after) << c.name;
    }
}

// Output to pipes and files is left as bytes; a console is switched to UTF-8 while the program
// writes, shows the letters themselves, and gets its own code page back at the end.
TEST(ConsoleWin32, AConsoleShowsUtf8WhileAPipeGetsTheBytes) {
    const UniqueHandle console = open_console_output();
    if (!console) {
        GTEST_SKIP() << "no console to be had here";
    }
    EXPECT_TRUE(is_console(console.get()));
    constexpr UINT kOem = 437;
    // A known starting code page, so the restore at the end can be checked against it.
    ASSERT_TRUE(SetConsoleOutputCP(kOem));

    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    const UniqueHandle pipe_read(read_end);
    const UniqueHandle pipe_write(write_end);
    {
        // With both streams on a pipe, creating the streams must leave the console's code page
        // alone.
        const StandardHandles piped(pipe_write.get(), pipe_write.get());
        const Utf8StandardStreams streams;
        EXPECT_EQ(GetConsoleOutputCP(), kOem) << "a pipe leaves the console alone";
    }
    {
        // Output goes to the console and errors to the pipe; one console stream is enough to
        // trigger the switch.
        const StandardHandles to_console(console.get(), pipe_write.get());
        {
            const Utf8StandardStreams streams;
            EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));

            CONSOLE_SCREEN_BUFFER_INFO before{};
            const std::string text = "caf\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
            DWORD written = 0;
            // The cursor position before writing is where the text lands, so reading cells from
            // there shows how the console decoded the UTF-8 bytes.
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
        // Destroying the streams object must give the console back the 437 set earlier.
        EXPECT_EQ(GetConsoleOutputCP(), kOem) << "the console gets its code page back";
    }
}

}  // namespace
}  // namespace torlu::platform
