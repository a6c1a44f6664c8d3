/*
 * Turns UTF-8 text into a Url by a character-by-character state machine, optionally resolving it
 * against a base Url, and writes a Url back as text. parse checks the UTF-8, preprocess trims the
 * input, and Parser::run feeds each position, one past the end included, to step. Each step reads
 * and changes shared state: the current State, a text buffer, the Url being built and a few flags.
 * A step may move pointer_ back so that the next state sees the same character again. Url::href
 * and pathname serialize the result, and parse_form_urlencoded splits query text into decoded name
 * and value pairs.
 */
#include "cloud/url.h"

#include <algorithm>
#include <charconv>

#include "cloud/url_chars.h"
#include "cloud/url_host.h"
#include "cloud/url_percent.h"
#include "platform/utf8.h"

namespace torlu::cloud {
namespace {

// What c() answers past the end; whether the input has ended is still read from at_eof, since an
// input byte may be zero too.
constexpr char kEof = '\0';

// ASCII-only lowering: setting bit 0x20 turns 'A' to 'Z' into 'a' to 'z' and leaves every other
// byte as it is.
char to_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") {
        return 80;
    }
    if (scheme == "https" || scheme == "wss") {
        return 443;
    }
    if (scheme == "ftp") {
        return 21;
    }
    return std::nullopt;
}

// Special schemes are the five with a default port plus "file"; they change how backslashes,
// hosts, paths and queries are read.
bool is_special_scheme(std::string_view scheme) {
    return scheme == "file" || default_port(scheme).has_value();
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), to_lower);
    return out;
}

// Dot segments also match case-insensitively in percent-encoded form, so "%2E" counts as "." and
// ".%2e" as "..".
bool is_single_dot(std::string_view segment) {
    return segment == "." || lowered(segment) == "%2e";
}

bool is_double_dot(std::string_view segment) {
    const std::string low = lowered(segment);
    return low == ".." || low == ".%2e" || low == "%2e." || low == "%2e%2e";
}

// Two characters: an ASCII letter, then ':' or, unless only the normalized form is accepted, '|'.
bool is_windows_drive_letter(std::string_view text, bool normalized_only) {
    return text.size() == 2 && is_ascii_alpha(text[0]) &&
           (text[1] == ':' || (!normalized_only && text[1] == '|'));
}

// A drive letter at the start of the rest of the input counts only when the input ends there or a
// slash, backslash, '?' or '#' follows, so "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view rest) {
    return rest.size() >= 2 && is_windows_drive_letter(rest.substr(0, 2), false) &&
           (rest.size() == 2 || rest[2] == '/' || rest[2] == '\\' || rest[2] == '?' ||
            rest[2] == '#');
}

// Drops the last path segment, except that a file URL whose only segment is a drive letter such as
// "C:" keeps it, so ".." cannot climb above the drive.
void shorten_path(Url& url) {
    if (url.scheme == "file" && url.path.size() == 1 &&
        is_windows_drive_letter(url.path[0], true)) {
        return;
    }
    if (!url.path.empty()) {
        url.path.pop_back();
    }
}

enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

// The basic URL parser, without state overrides, over UTF-8 bytes: every decision looks at
// ASCII characters only, and the bytes of other characters are percent-encoded one by one.
class Parser {
  public:
    Parser(std::string input, const Url* base) : input_(std::move(input)), base_(base) {}

    std::optional<Url> run();

  private:
    char c() const { return pointer_ < input_.size() ? input_[pointer_] : kEof; }
    bool at_eof() const { return pointer_ >= input_.size(); }
    // The input after the current character, empty when that character is the last one or the
    // input has ended.
    std::string_view remaining() const {
        return pointer_ + 1 < input_.size() ? std::string_view(input_).substr(pointer_ + 1)
                                            : std::string_view();
    }
    // Follows url_.scheme as it stands, which the Relative and File states can still set.
    bool special() const { return is_special_scheme(url_.scheme); }

    bool step();
    // "?" starts the query and "#" the fragment; answers whether `ch` was one of them.
    bool begin_query_or_fragment(char ch, bool eof);
    void take_base_authority();
    // The buffered host becomes the address's host and parsing goes on in `next`; false when it
    // is no valid host.
    bool take_host(State next);

    std::string input_;
    const Url* base_;
    Url url_;
    State state_ = State::SchemeStart;
    // Collects the scheme, userinfo, host, port or path segment being read; states that finish a
    // piece clear it, but a drive letter read as a file host is left here for Path to take.
    std::string buffer_;
    std::size_t pointer_ = 0;
    // Set once an '@' ended the userinfo; a later '@' folds the earlier one into the credentials.
    bool at_sign_seen_ = false;
    // True between '[' and ']' in the host, where ':' does not start a port.
    bool inside_brackets_ = false;
    // Set at the first ':' of the userinfo; bytes after it go to the password.
    bool password_token_seen_ = false;
    bool failed_ = false;
};

// A step that moves pointer_ back makes the increment revisit the same position; moving back from
// zero wraps to the largest value and the increment wraps it to zero again, which the Scheme state
// also uses to start over.
std::optional<Url> Parser::run() {
    // Step through every position, one past the end included (the end-of-input position).
    for (; pointer_ <= input_.size(); ++pointer_) {
        if (!step()) {
            return std::nullopt;
        }
        if (failed_) {
            return std::nullopt;
        }
    }
    return url_;
}

bool Parser::begin_query_or_fragment(char ch, bool eof) {
    if (eof || (ch != '?' && ch != '#')) {
        return false;
    }
    if (ch == '?') {
        url_.query = std::string();
        state_ = State::Query;
    } else {
        url_.fragment = std::string();
        state_ = State::Fragment;
    }
    return true;
}

// Copies the base's userinfo, host and port; its callers, Relative and RelativeSlash, are reached
// only when a base is present.
void Parser::take_base_authority() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
}

// parse_host gets the buffered text and whether the scheme is special; a failure ends the whole
// parse.
bool Parser::take_host(State next) {
    auto host = parse_host(buffer_, special());
    if (!host) {
        return false;
    }
    url_.host = std::move(*host);
    buffer_.clear();
    state_ = next;
    return true;
}

bool Parser::step() {
    const char ch = c();
    const bool eof = at_eof();
    switch (state_) {
        // A first ASCII letter starts a scheme; anything else is read again from the same position
        // as input without a scheme.
        case State::SchemeStart:
            if (!eof && is_ascii_alpha(ch)) {
                buffer_ += to_lower(ch);
                state_ = State::Scheme;
            } else {
                state_ = State::NoScheme;
                --pointer_;
            }
            return true;

        case State::Scheme:
            if (!eof &&
                (is_ascii_alpha(ch) || is_ascii_digit(ch) || ch == '+' || ch == '-' || ch == '.')) {
                buffer_ += to_lower(ch);
                return true;
            }
            // At ':' the scheme is complete and picks the next state: file, a special scheme that
            // may be relative to a base of the same scheme, another special scheme, a non-special
            // scheme followed by '/', or an opaque path such as "mailto:x".
            if (!eof && ch == ':') {
                url_.scheme = buffer_;
                buffer_.clear();
                if (url_.scheme == "file") {
                    state_ = State::File;
                } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
                    state_ = State::SpecialRelativeOrAuthority;
                } else if (special()) {
                    state_ = State::SpecialAuthoritySlashes;
                } else if (remaining().starts_with('/')) {
                    state_ = State::PathOrAuthority;
                    ++pointer_;
                } else {
                    // An opaque path is kept as one segment that the OpaquePath state appends to.
                    url_.opaque_path = true;
                    url_.path.assign(1, std::string());
                    state_ = State::OpaquePath;
                }
                return true;
            }
            // Not a scheme after all, as in "a/b": pointer_ is set to the largest value so the
            // loop's increment wraps it to zero and the whole input is read again as schemeless.
            buffer_.clear();
            state_ = State::NoScheme;
            pointer_ = static_cast<std::size_t>(-1);
            return true;

        case State::NoScheme:
            // Schemeless input needs a base; against an opaque base such as "mailto:x", only a
            // fragment-only input like "#f" resolves, keeping the base's path and query.
            if (base_ == nullptr || (base_->opaque_path && ch != '#')) {
                return false;
            }
            if (base_->opaque_path && ch == '#') {
                url_.scheme = base_->scheme;
                url_.path = base_->path;
                url_.opaque_path = true;
                url_.query = base_->query;
                url_.fragment = std::string();
                state_ = State::Fragment;
                return true;
            }
            // Other input resolves relative to the base, with file bases going through the File
            // state.
            state_ = base_->scheme != "file" ? State::Relative : State::File;
            --pointer_;
            return true;

        case State::SpecialRelativeOrAuthority:
            if (ch == '/' && remaining().starts_with('/')) {
                state_ = State::SpecialAuthorityIgnoreSlashes;
                ++pointer_;
            } else {
                state_ = State::Relative;
                --pointer_;
            }
            return true;

        case State::PathOrAuthority:
            if (ch == '/') {
                state_ = State::Authority;
            } else {
                state_ = State::Path;
                --pointer_;
            }
            return true;

        case State::Relative:
            // Takes the base's scheme; a '/', or a backslash for special schemes, leads to a new
            // authority or a path from the root.
            url_.scheme = base_->scheme;
            if (ch == '/') {
                state_ = State::RelativeSlash;
            } else if (special() && ch == '\\') {
                state_ = State::RelativeSlash;
            } else {
                take_base_authority();
                url_.path = base_->path;
                url_.query = base_->query;
                if (!begin_query_or_fragment(ch, eof) && !eof) {
                    url_.query.reset();
                    shorten_path(url_);
                    state_ = State::Path;
                    --pointer_;
                }
            }
            return true;

        case State::RelativeSlash:
            // After one slash, a second one starts an authority; otherwise the path starts at the
            // root under the base's authority.
            if (special() && (ch == '/' || ch == '\\')) {
                state_ = State::SpecialAuthorityIgnoreSlashes;
            } else if (ch == '/') {
                state_ = State::Authority;
            } else {
                take_base_authority();
                state_ = State::Path;
                --pointer_;
            }
            return true;

        case State::SpecialAuthoritySlashes:
            // Skips the first of two slashes; without them, as in "http:h", the current character
            // is read again, and the next state skips any further slashes and backslashes.
            if (ch == '/' && remaining().starts_with('/')) {
                ++pointer_;
            } else {
                --pointer_;
            }
            state_ = State::SpecialAuthorityIgnoreSlashes;
            return true;

        case State::SpecialAuthorityIgnoreSlashes:
            if (ch != '/' && ch != '\\') {
                state_ = State::Authority;
                --pointer_;
            }
            return true;

        case State::Authority:
            // Everything before the last '@' is userinfo; the rest is rewound and read again as
            // the host.
            if (!eof && ch == '@') {
                // On a second '@', the text now being split starts with "%40" and is appended to
                // the username or password already read.
                if (at_sign_seen_) {
                    buffer_.insert(0, "%40");
                }
                at_sign_seen_ = true;
                // Only the first ':' of all the userinfo divides username from password; later
                // ones are ordinary bytes.
                for (const char b : buffer_) {
                    if (b == ':' && !password_token_seen_) {
                        password_token_seen_ = true;
                        continue;
                    }
                    std::string& target = password_token_seen_ ? url_.password : url_.username;
                    append_percent_encoded(target, b, PercentEncodeSet::Userinfo);
                }
                buffer_.clear();
            } else if (eof || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\')) {
                if (at_sign_seen_ && buffer_.empty()) {
                    return false;
                }
                pointer_ -= buffer_.size() + 1;
                buffer_.clear();
                state_ = State::Host;
            } else {
                buffer_ += ch;
            }
            return true;

        case State::Host:
            // A ':' outside brackets ends the host and starts the port; an empty host before it
            // fails.
            if (!eof && ch == ':' && !inside_brackets_) {
                if (buffer_.empty()) {
                    return false;
                }
                return take_host(State::Port);
            } else if (eof || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\')) {
                // The terminator is read again in PathStart; special schemes need a non-empty
                // host.
                --pointer_;
                if (special() && buffer_.empty()) {
                    return false;
                }
                return take_host(State::PathStart);
            } else {
                // Brackets are tracked so that the colons of an IPv6 literal stay in the host.
                if (ch == '[') {
                    inside_brackets_ = true;
                } else if (ch == ']') {
                    inside_brackets_ = false;
                }
                buffer_ += ch;
            }
            return true;

        case State::Port:
            // Collects digits; at the end of the authority they become the port, and any other
            // character fails.
            if (!eof && is_ascii_digit(ch)) {
                buffer_ += ch;
                return true;
            }
            if (eof || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\')) {
                if (!buffer_.empty()) {
                    unsigned long port = 0;
                    // Leading zeros are trimmed but the last digit is kept, so "0080" reads as 80
                    // and "000" as 0.
                    const auto trimmed = buffer_.substr(
                        std::min(buffer_.find_first_not_of('0'), buffer_.size() - 1));
                    const auto [end, error] =
                        std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), port);
                    // Text that from_chars cannot take whole, or a value above 65535, fails.
                    if (error != std::errc() || end != trimmed.data() + trimmed.size() ||
                        port > 65535) {
                        return false;
                    }
                    if (default_port(url_.scheme) == port) {
                        url_.port.reset();
                    } else {
                        url_.port = static_cast<std::uint16_t>(port);
                    }
                    buffer_.clear();
                }
                state_ = State::PathStart;
                --pointer_;
                return true;
            }
            return false;

        case State::File:
            // Every file URL starts with an empty host; a slash or backslash goes on to a possible
            // host.
            url_.scheme = "file";
            url_.host = std::string();
            if (ch == '/' || ch == '\\') {
                state_ = State::FileSlash;
            } else if (base_ != nullptr && base_->scheme == "file") {
                url_.host = base_->host;
                url_.path = base_->path;
                url_.query = base_->query;
                if (!begin_query_or_fragment(ch, eof) && !eof) {
                    url_.query.reset();
                    if (!starts_with_windows_drive_letter(
                            std::string_view(input_).substr(pointer_))) {
                        shorten_path(url_);
                    } else {
                        url_.path.clear();
                    }
                    state_ = State::Path;
                    --pointer_;
                }
            } else {
                // Without a file base, the input is read as a path.
                state_ = State::Path;
                --pointer_;
            }
            return true;

        case State::FileSlash:
            // A second slash starts the host; otherwise the base's host is kept and, unless the
            // input brings its own drive letter, the base's drive letter becomes the first
            // segment.
            if (ch == '/' || ch == '\\') {
                state_ = State::FileHost;
            } else {
                if (base_ != nullptr && base_->scheme == "file") {
                    url_.host = base_->host;
                    if (!starts_with_windows_drive_letter(
                            std::string_view(input_).substr(pointer_)) &&
                        !base_->path.empty() && is_windows_drive_letter(base_->path[0], true)) {
                        url_.path.push_back(base_->path[0]);
                    }
                }
                state_ = State::Path;
                --pointer_;
            }
            return true;

        case State::FileHost:
            if (eof || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
                --pointer_;
                if (is_windows_drive_letter(buffer_, false)) {
                    state_ = State::Path;
                } else if (buffer_.empty()) {
                    url_.host = std::string();
                    state_ = State::PathStart;
                } else {
                    auto host = parse_host(buffer_, true);
                    if (!host) {
                        return false;
                    }
                    url_.host = *host == "localhost" ? std::string() : std::move(*host);
                    buffer_.clear();
                    state_ = State::PathStart;
                }
            } else {
                buffer_ += ch;
            }
            return true;

        case State::PathStart:
            // Special schemes skip one leading slash or backslash and read anything else again in
            // Path; non-special ones may start a query or fragment at once, and at the end of
            // input keep no path.
            if (special()) {
                state_ = State::Path;
                if (ch != '/' && ch != '\\') {
                    --pointer_;
                }
            } else if (!begin_query_or_fragment(ch, eof) && !eof) {
                state_ = State::Path;
                if (ch != '/') {
                    --pointer_;
                }
            }
            return true;

        case State::Path:
            // A segment ends at '/', a backslash for special schemes, '?', '#' or the end of
            // input.
            if (eof || ch == '/' || (special() && ch == '\\') || ch == '?' || ch == '#') {
                const bool slash = ch == '/' || (special() && ch == '\\');
                // ".." drops the last segment and "." adds nothing; when either one ends the path,
                // an empty segment keeps the trailing slash, so "/a/b/.." gives "/a/" and "/a/./b"
                // gives "/a/b".
                if (is_double_dot(buffer_)) {
                    shorten_path(url_);
                    if (!slash || eof) {
                        url_.path.emplace_back();
                    }
                } else if (is_single_dot(buffer_) && (!slash || eof)) {
                    url_.path.emplace_back();
                } else if (!is_single_dot(buffer_)) {
                    // A first file segment such as "C|" is normalized to "C:".
                    if (url_.scheme == "file" && url_.path.empty() &&
                        is_windows_drive_letter(buffer_, false)) {
                        buffer_[1] = ':';
                    }
                    url_.path.push_back(buffer_);
                }
                buffer_.clear();
                // Starts the query or fragment when the segment ended at '?' or '#'.
                begin_query_or_fragment(ch, eof);
            } else {
                // Other bytes join the segment through the Path encode set.
                append_percent_encoded(buffer_, ch, PercentEncodeSet::Path);
            }
            return true;

        case State::OpaquePath:
            // The single opaque segment takes every byte up to '?' or '#', encoded with the C0
            // control set.
            if (!begin_query_or_fragment(ch, eof) && !eof) {
                append_percent_encoded(url_.path[0], ch, PercentEncodeSet::C0Control);
            }
            return true;

        case State::Query:
            // The query is collected raw and encoded all at once at '#' or at the end, with a set
            // that depends on whether the scheme is special.
            if (eof || ch == '#') {
                url_.query->append(percent_encode(
                    buffer_, special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query));
                buffer_.clear();
                if (ch == '#' && !eof) {
                    url_.fragment = std::string();
                    state_ = State::Fragment;
                }
            } else {
                buffer_ += ch;
            }
            return true;

        case State::Fragment:
            // Every byte after the first '#' belongs to the fragment, later '#' characters
            // included.
            if (!eof) {
                append_percent_encoded(*url_.fragment, ch, PercentEncodeSet::Fragment);
            }
            return true;
    }
    return false;
}

// Leading and trailing C0 controls and blanks go; tabs and line breaks anywhere go.
std::string preprocess(std::string_view input) {
    // Comparing as unsigned keeps bytes from 0x80 up, which belong to non-ASCII characters, from
    // being taken as controls.
    auto is_c0_or_space = [](char ch) { return static_cast<unsigned char>(ch) <= 0x20; };
    while (!input.empty() && is_c0_or_space(input.front())) {
        input.remove_prefix(1);
    }
    while (!input.empty() && is_c0_or_space(input.back())) {
        input.remove_suffix(1);
    }
    std::string out;
    out.reserve(input.size());
    for (const char ch : input) {
        if (ch != '\t' && ch != '\n' && ch != '\r') {
            out += ch;
        }
    }
    return out;
}

std::optional<Url> parse(std::string_view input, const Url* base) {
    // Input that is not valid UTF-8 is refused before any trimming or parsing.
    if (!platform::is_valid_utf8(input)) {
        return std::nullopt;
    }
    return Parser(preprocess(input), base).run();
}

}  // namespace

bool Url::special() const {
    return is_special_scheme(scheme);
}

std::string Url::pathname() const {
    // Non-opaque paths print each segment after a '/': [a, ""] gives "/a/", and an empty path
    // gives "".
    if (opaque_path) {
        return path.empty() ? std::string() : path[0];
    }
    std::string out;
    for (const auto& segment : path) {
        out += '/';
        out += segment;
    }
    return out;
}

std::string Url::href() const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        // Userinfo prints only within an authority, and the '@' only when a username or password
        // is present.
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) {
                out += ":" + password;
            }
            out += "@";
        }
        out += *host;
        if (port) {
            out += ":" + std::to_string(*port);
        }
    } else if (!opaque_path && path.size() > 1 && path[0].empty()) {
        out += "/.";
    }
    out += pathname();
    if (query) {
        out += "?" + *query;
    }
    if (fragment) {
        out += "#" + *fragment;
    }
    return out;
}

std::optional<Url> parse_url(std::string_view input) {
    // With no base, input without a scheme fails.
    return parse(input, nullptr);
}

std::optional<Url> resolve_url(const Url& base, std::string_view input) {
    // Relative input such as "../x" or "#f" is taken against base; input with its own scheme may
    // not use it at all.
    return parse(input, &base);
}

// Splits at '&', skipping empty pieces, and each piece at its first '='; a piece without '=' has
// an empty value, so "a=1&&b" gives (a, 1) and (b, "").
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // '+' becomes a space first, and then percent escapes are decoded.
    auto decode = [](std::string_view text) {
        std::string spaced(text);
        std::ranges::replace(spaced, '+', ' ');
        return percent_decode(spaced);
    };
    std::size_t start = 0;
    // The bound includes query.size() so that the last piece is read; when no '&' is left, end is
    // the size and start moves past it, and an empty query gives no pairs.
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view sequence = query.substr(start, end - start);
        if (!sequence.empty()) {
            const std::size_t equals = sequence.find('=');
            const std::string_view name = sequence.substr(0, equals);
            const std::string_view value =
                equals == std::string_view::npos ? std::string_view() : sequence.substr(equals + 1);
            pairs.emplace_back(decode(name), decode(value));
        }
        start = end + 1;
    }
    return pairs;
}

}  // namespace torlu::cloud
