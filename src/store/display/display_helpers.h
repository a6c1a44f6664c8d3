#pragma once

#include <string>
#include <string_view>
#include <vector>

// Pure functions that turn captured text (titles, process names, paths, web addresses) into
// what the views show. None touches the database, a file or shared state.
namespace torlu::store {

// The text shown for one location and whether it is a browser tab or a file.
struct LocationLabel {
    std::string label;
    std::string kind;  // "tab" or "file"

    bool operator==(const LocationLabel&) const = default;
};

// What the collector writes in place of a secret it kept out of a captured text (a title, a
// path, a web address's host).
inline constexpr std::string_view kRedactionMarker = "[REDACTED_SECRET]";

// Replaces the collector's secret markers by "Private Note" / "Private text", then trims.
std::string sanitize_redaction_markers(std::string_view text);

// "code" -> "VS Code" and a few more; other names come back trimmed, "" as "App".
std::string friendly_app_name(std::string_view name);

// true when a title or application name belongs to this application itself.
bool is_self_text(std::string_view text);

// The host and port of a web address, "www." kept: never its user name, password, path, query
// or fragment, where tokens often travel. No view shows more of an address than this.
std::string_view address_host_and_port(std::string_view uri);

// A web address shows its host (with port, never a user name, password, path or query);
// a path shows its file name.
LocationLabel location_label(std::string_view uri);

// The non-empty pieces between "\" and "/" separators, in order.
std::vector<std::string> split_path_parts(std::string_view path);

// What follows the last "\" or "/" (the whole text when it holds neither, "" when it ends with
// one).
std::string_view last_path_part(std::string_view path);

// A path on this machine as the collector writes it: a drive path (holds ":\") on Windows, an
// absolute POSIX path (begins with "/") elsewhere. Both forms count on every build, since the
// database may come from either system.
bool is_local_path(std::string_view text);

// "local_files" -> "Files", "engineering" -> "Workspace", "browser_tabs" -> "Browser", else "App".
std::string category_label(std::string_view category);

}  // namespace torlu::store
