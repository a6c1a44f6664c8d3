/*
 * Finds running processes by executable name and reports memory and CPU figures for each.
 * find_processes walks a system-wide process snapshot, compares each entry's name with the wanted
 * one ignoring ASCII case, opens each match for limited query and memory reading, and gathers its
 * figures through examine. A matching process that cannot be opened is left out of the result
 * rather than reported with zeros.
 */
#include "platform/win32/toolhelp_process_probe.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <thread>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace torlu::platform {
namespace {

// Windows compares executable names ignoring the case of ASCII letters.
bool same_name(std::string_view a, std::string_view b) {
    // Only A to Z fold, so 'NOTEPAD.EXE' matches 'notepad.exe'; every other byte, including those
    // of UTF-8 sequences, must match exactly.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// FILETIME splits a 64-bit count of 100-nanosecond units into two 32-bit halves; this rejoins
// them, e.g. high 1 and low 5 give 4294967301.
std::uint64_t as_count(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | std::uint64_t{time.dwLowDateTime};
}

// A figure the system refuses reads as 0.
ProcessInfo examine(HANDLE process, std::uint32_t pid) {
    ProcessInfo info{.pid = pid};
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(process, &memory, sizeof(memory))) {
        info.working_set_mib = static_cast<double>(memory.WorkingSetSize) / (1024.0 * 1024.0);
    }
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        // Kernel plus user time is the CPU the process has used, in 100 ns units; the creation and
        // exit times are fetched only because the call fills all four.
        info.cpu_time_100ns = as_count(kernel) + as_count(user);
    }
    return info;
}

}  // namespace

std::vector<ProcessInfo> ToolhelpProcessProbe::find_processes(
    std::string_view executable_name) const {
    std::vector<ProcessInfo> found;
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return found;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        // szExeFile is a fixed MAX_PATH array, and wcsnlen keeps the name within it even without a
        // terminator.
        const std::wstring_view name(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
        if (!same_name(narrow(name), executable_name)) {
            continue;
        }
        const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ,
                                               FALSE, entry.th32ProcessID));
        if (!process) {
            continue;
        }
        found.push_back(examine(process.get(), entry.th32ProcessID));
    }
    return found;
}

unsigned ToolhelpProcessProbe::processor_count() const {
    const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    // Falls back to 1 when the call fails and returns 0, so the count reported is never zero.
    return count > 0 ? static_cast<unsigned>(count) : 1u;
}

}  // namespace torlu::platform
