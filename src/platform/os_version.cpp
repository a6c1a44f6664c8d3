/*
 * Reads an os-release text line by line into a map from key to value, each value unquoted as the
 * shell would and then made valid UTF-8, and picks a name from that map. PRETTY_NAME wins;
 * otherwise NAME, followed by a space and VERSION_ID when that is set; otherwise nothing. A key
 * given twice keeps its last value.
 */
#include "platform/os_version.h"

#include <map>

#include "platform/utf8_lossy.h"

namespace torlu::platform {
namespace {

// A value as the shell would read it: inside double quotes a backslash keeps the next character,
// inside single quotes everything stands as written.
std::string unquote(std::string_view value) {
    // A single quote character alone is shorter than two, so it falls through and stands as
    // written.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
        std::string plain;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash at the very end has nothing to keep, so it stays itself; "a\"b" in
            // double quotes gives a"b.
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            plain += value[i];
        }
        return plain;
    }
    return std::string(value);
}

std::string_view trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::optional<std::string> os_release_name(std::string_view text) {
    std::map<std::string, std::string, std::less<>> values;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trim_blanks(text.substr(0, end));
        // The last line need not end in a newline: npos empties the text and ends the loop after
        // that line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto equals = line.find('=');
        // The line is trimmed first, so an indented '#' also marks a comment; a line without '='
        // is skipped.
        if (line.starts_with('#') || equals == std::string_view::npos) {
            continue;
        }
        values[std::string(line.substr(0, equals))] =
            to_utf8_lossy(unquote(line.substr(equals + 1)));
    }
    auto value = [&](std::string_view key) -> std::string {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    };
    // An empty value counts as missing: NAME="" alone gives nothing, and NAME=Foo with
    // VERSION_ID=2 gives "Foo 2".
    if (!value("PRETTY_NAME").empty()) {
        return value("PRETTY_NAME");
    }
    if (value("NAME").empty()) {
        return std::nullopt;
    }
    if (value("VERSION_ID").empty()) {
        return value("NAME");
    }
    return value("NAME") + " " + value("VERSION_ID");
}

}  // namespace torlu::platform
