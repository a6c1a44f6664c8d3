// Writes the Unicode tables of the platform layer's table form as C++ source, from the ICU the
// build machine has: the White_Space and Cased and Case_Ignorable ranges, the letters and
// numbers (Alphabetic, Nd, Nl, No), and every character's full lower-case mapping that is not the
// character itself. A host program; run by the build, never shipped.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UChar32 kLastCodePoint = 0x10FFFF;

bool is_alphanumeric(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) {
        return true;
    }
    const auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void write_ranges(std::FILE* out, const char* name, const std::function<bool(UChar32)>& has) {
    std::fprintf(out, "const CodeRange %s[] = {\n", name);
    std::size_t count = 0;
    for (UChar32 c = 0; c <= kLastCodePoint; ++c) {
        if (!has(c)) {
            continue;
        }
        UChar32 last = c;
        while (last < kLastCodePoint && has(last + 1)) {
            ++last;
        }
        std::fprintf(out, "    {0x%04X, 0x%04X},\n", static_cast<unsigned>(c),
                     static_cast<unsigned>(last));
        ++count;
        c = last;
    }
    std::fprintf(out, "};\nconst std::size_t %sCount = %zu;\n\n", name, count);
}

// The full lower-case mapping of one character on its own (so no Final_Sigma context applies).
std::u32string lower_of(UChar32 c) {
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, c);
    UChar lower[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t lower_length = u_strToLower(lower, 8, source, length, "", &status);
    std::u32string result;
    if (U_FAILURE(status)) {
        return result;
    }
    for (int32_t i = 0; i < lower_length;) {
        UChar32 code = 0;
        U16_NEXT(lower, i, lower_length, code);
        result += static_cast<char32_t>(code);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Generated at build time from ICU %s (Unicode %s); do not edit.\n"
                 "#include \"platform/unicode_tables.h\"\n\n"
                 "namespace torlu::platform::unicode_tables {\n\n",
                 U_ICU_VERSION, U_UNICODE_VERSION);
    write_ranges(out, "kWhiteSpace",
                 [](UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) != 0; });
    write_ranges(out, "kAlphanumeric", is_alphanumeric);
    write_ranges(out, "kCased", [](UChar32 c) { return u_hasBinaryProperty(c, UCHAR_CASED) != 0; });
    write_ranges(out, "kCaseIgnorable",
                 [](UChar32 c) { return u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE) != 0; });

    std::fprintf(out, "const LowerMapping kLowerMappings[] = {\n");
    std::size_t count = 0;
    for (UChar32 c = 0; c <= kLastCodePoint; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const std::u32string lower = lower_of(c);
        if (lower.size() == 1 && lower[0] == static_cast<char32_t>(c)) {
            continue;
        }
        if (lower.empty() || lower.size() > 3) {
            std::fprintf(stderr, "U+%04X lower-cases to %zu characters\n", static_cast<unsigned>(c),
                         lower.size());
            return 1;
        }
        std::fprintf(out, "    {0x%04X, {", static_cast<unsigned>(c));
        for (std::size_t i = 0; i < 3; ++i) {
            std::fprintf(out, "%s0x%04X", i == 0 ? "" : ", ",
                         i < lower.size() ? static_cast<unsigned>(lower[i]) : 0u);
        }
        std::fprintf(out, "}},\n");
        ++count;
    }
    std::fprintf(out, "};\nconst std::size_t kLowerMappingsCount = %zu;\n\n", count);
    std::fprintf(out, "}  // namespace torlu::platform::unicode_tables\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
