/*
 * Turns a requested page path into an embedded file to serve. The path is reduced to a table key
 * and looked up, and any miss falls back to the index page. Every HTML answer gets the content
 * security policy inserted as a meta element and a UTF-8 charset on its type. Tag search works on
 * a lowercased copy that has the same length as the original, so offsets found there are used to
 * insert into the original text.
 */
#include "shell/config/asset_serving.h"

#include <algorithm>
#include <cctype>

namespace torlu::shell {
namespace {

constexpr std::string_view kIndexKey = "/index.html";

// Lowercases ASCII letters byte by byte, so the result keeps the input's length. The unsigned char
// cast avoids passing a negative value to tolower.
std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string request_key(std::string_view path) {
    // Cuts at the first ? or #: "/app.js?v=2" gives "/app.js", and "?x" gives "", which becomes
    // the index key.
    path = path.substr(0, path.find_first_of("?#"));
    if (path.empty() || path == "/") {
        return std::string(kIndexKey);
    }
    // Adds a missing leading slash, so "app.js" and "/app.js" name the same entry.
    return path.front() == '/' ? std::string(path) : "/" + std::string(path);
}

// Escapes the characters that could end the double-quoted content attribute or be read as markup;
// single quotes pass unchanged inside double quotes.
std::string attribute_text(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Where the opening tag `name` (a whole tag name, not a prefix of a longer one) ends, or npos.
std::size_t end_of_opening_tag(std::string_view html, std::string_view name) {
    const std::string lower = ascii_lower(html);
    const std::string opening = "<" + std::string(name);
    // For example, in "<header><head lang=en>" the first hit is followed by 'e' and skipped; the
    // second is followed by a space, and the answer lies just past its '>'.
    for (std::size_t at = lower.find(opening); at != std::string::npos;
         at = lower.find(opening, at + 1)) {
        const std::size_t after = at + opening.size();
        if (after < lower.size() &&
            (lower[after] == '>' || std::isspace(static_cast<unsigned char>(lower[after])))) {
            const std::size_t close = lower.find('>', after);
            // A tag that never closes counts as not found, rather than giving a position past the
            // end.
            return close == std::string::npos ? std::string::npos : close + 1;
        }
    }
    return std::string::npos;
}

}  // namespace

std::string content_type_for(std::string_view key) {
    // Only the text after the last dot counts, compared in lowercase: "/a/B.PNG" gives
    // "image/png". A name with no dot gets an empty extension and so the fallback.
    const auto dot = key.rfind('.');
    const std::string extension =
        dot == std::string_view::npos ? std::string() : ascii_lower(key.substr(dot + 1));
    struct Type {
        std::string_view extension;
        std::string_view content_type;
    };
    static constexpr Type kTypes[] = {
        {"html", "text/html"},        {"js", "text/javascript"},    {"mjs", "text/javascript"},
        {"css", "text/css"},          {"json", "application/json"}, {"map", "application/json"},
        {"ico", "image/x-icon"},      {"png", "image/png"},         {"svg", "image/svg+xml"},
        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
        {"webp", "image/webp"},       {"woff2", "font/woff2"},      {"woff", "font/woff"},
        {"ttf", "font/ttf"},          {"otf", "font/otf"},          {"txt", "text/plain"},
        {"wasm", "application/wasm"},
    };
    for (const Type& type : kTypes) {
        if (type.extension == extension) {
            return std::string(type.content_type);
        }
    }
    return "application/octet-stream";
}

std::string insert_policy_meta(std::string_view html, std::string_view content_security_policy) {
    // The policy is escaped for the attribute, so a quote inside it cannot end the content value.
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                             attribute_text(content_security_policy) + "\">";
    std::size_t at = end_of_opening_tag(html, "head");
    std::string insert = meta;
    if (at == std::string::npos) {
        // No head element: the parser opens one for the meta, as long as it comes before the
        // body's content, so it goes right after the html tag or the doctype.
        at = end_of_opening_tag(html, "html");
        if (at == std::string::npos) {
            at = end_of_opening_tag(html, "!doctype");
        }
        if (at == std::string::npos) {
            // With none of the three tags found, the meta goes at the very start of the text.
            at = 0;
        }
    }
    std::string page(html);
    // The offset came from the lowercased copy and is valid here because lowercasing kept every
    // byte position.
    page.insert(at, insert);
    return page;
}

std::optional<ServedAsset> serve_asset(const AssetTable& assets, std::string_view path,
                                       std::string_view content_security_policy) {
    std::string key = request_key(path);
    auto body = assets.get(key);
    // An unknown key and one whose bytes fail to decompress both fall back to the index page, so a
    // path such as "/settings" is answered with it.
    if (!body) {
        key = std::string(kIndexKey);
        body = assets.get(key);
        if (!body) {
            return std::nullopt;
        }
    }
    // The content type comes from the key that answered, so a fallback is typed as HTML whatever
    // extension was asked for.
    ServedAsset served{key, content_type_for(key), std::move(*body)};
    // Only HTML gets the policy meta, and its type becomes e.g. "text/html;charset=utf-8".
    if (key.ends_with(".html")) {
        served.body = insert_policy_meta(served.body, content_security_policy);
        served.content_type += ";charset=utf-8";
    }
    return served;
}

}  // namespace torlu::shell
