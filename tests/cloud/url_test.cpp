/*
 * Tests the URL parser against reference results read from a data file, the parts its callers
 * check, its refusal of text that is not UTF-8, and the splitting of form-encoded queries into
 * ordered pairs.
 */
#include "cloud/url.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "records/json.h"

namespace torlu::cloud {
namespace {

// Each case holds what a browser's parser (Node's WHATWG URL) makes of the input: its href, or
// null when it refuses it. data/make_url_cases.mjs writes the file.
OrderedJson reference_cases() {
    // TORLU_CLOUD_TEST_DATA is a directory path supplied to the build. The whole file is read into
    // one string before parsing.
    std::ifstream in(std::string(TORLU_CLOUD_TEST_DATA) + "/url_cases.json");
    std::stringstream text;
    text << in.rdbuf();
    return OrderedJson::parse(text.str());
}

TEST(UrlParser, AgreesWithTheBrowsersParserOnEveryReferenceCase) {
    const OrderedJson cases = reference_cases();
    // Requiring more than 200 cases keeps an empty or truncated file from passing with no checks.
    ASSERT_GT(cases.size(), 200u);
    for (const auto& c : cases) {
        const std::string input = c["input"];
#ifdef _WIN32
        // Windows' IDNA conversion (IdnToAscii, as Wine has it) maps "ß" the transitional way, to
        // "ss"; the URL rules keep it and write the label in punycode.
        if (input == "https://fa\xC3\x9F.de") {
            continue;
        }
#endif
        std::optional<Url> parsed;
        std::string label = "input `" + input + "`";
        // Cases with a base resolve the input against it, and the base itself must parse.
        if (c.contains("base")) {
            auto base = parse_url(c["base"].get<std::string>());
            ASSERT_TRUE(base) << c["base"];
            parsed = resolve_url(*base, input);
            label += " against `" + c["base"].get<std::string>() + "`";
        } else {
            parsed = parse_url(input);
        }
        // A null href means the reference parser refused the input, so this one must refuse it
        // too.
        if (c["href"].is_null()) {
            EXPECT_FALSE(parsed) << label << " parsed as " << parsed->href();
        } else if (!parsed) {
            ADD_FAILURE() << label << " refused, expected " << c["href"];
        } else {
            EXPECT_EQ(parsed->href(), c["href"].get<std::string>()) << label;
        }
    }
}

TEST(UrlParser, ExposesThePartsTheCallersCheck) {
    // The leading space is dropped and the scheme and host are lower-cased. A bare "?" and "#"
    // give an empty query and fragment, present but empty, unlike the absent fragment further
    // down.
    auto service = parse_url(" HTTPS://user:pw@Cloud.Example:8443/api/?#");
    ASSERT_TRUE(service);
    EXPECT_EQ(service->scheme, "https");
    EXPECT_EQ(service->username, "user");
    EXPECT_EQ(service->password, "pw");
    EXPECT_EQ(service->host, "cloud.example");
    EXPECT_EQ(service->port, 8443);
    EXPECT_EQ(service->pathname(), "/api/");
    EXPECT_EQ(service->query, "");
    EXPECT_EQ(service->fragment, "");

    // For a scheme of its own only the scheme is lower-cased, and no port is given.
    auto link = parse_url("ORVANE-TORLU://Auth/callback?code=a");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->scheme, "orvane-torlu");
    EXPECT_EQ(link->host, "Auth");  // kept as written for a scheme of its own
    EXPECT_FALSE(link->port);
    EXPECT_EQ(link->pathname(), "/callback");
    EXPECT_EQ(link->query, "code=a");
    EXPECT_FALSE(link->fragment);

    // Without "//" there is no host, and the rest is kept as an opaque path.
    auto no_host = parse_url("orvane-torlu:auth/callback");
    ASSERT_TRUE(no_host);
    EXPECT_FALSE(no_host->host);
    EXPECT_TRUE(no_host->opaque_path);
}

TEST(UrlParser, RefusesTextThatIsNotUtf8) {
    // The first input holds a byte that never starts a UTF-8 sequence, and the second ends partway
    // through one.
    EXPECT_FALSE(parse_url("https://example.com/\xFF"));
    EXPECT_FALSE(parse_url("orvane-torlu://auth/callback?code=\xC3"));
}

TEST(FormUrlencoded, SplitsAndDecodesPairsInOrder) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* query;
        Pairs pairs;
    } cases[] = {
        {"", {}},
        {"code=abc&state=def", {{"code", "abc"}, {"state", "def"}}},
        {"code=%51x&state=a+b%2Bc", {{"code", "Qx"}, {"state", "a b+c"}}},
        {"state=1&state=1", {{"state", "1"}, {"state", "1"}}},
        {"&&a&=b&c=d=e&", {{"a", ""}, {"", "b"}, {"c", "d=e"}}},
        {"%zz=%4&x=%e2%82%ac", {{"%zz", "%4"}, {"x", "\xE2\x82\xAC"}}},
    };
    // Empty segments are skipped, and only the first '=' splits a pair. '+' becomes a space,
    // duplicates stay in order, and malformed escapes are kept as written while valid ones become
    // raw bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(parse_form_urlencoded(c.query), c.pairs) << c.query;
    }
}

}  // namespace
}  // namespace torlu::cloud
