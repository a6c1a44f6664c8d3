/*
 * Checks how AssetTable decompresses its brotli entries, how serve_asset turns a request path into
 * a file or falls back to the page, and how the content security policy is written into that
 * page's head. The fixture builds a small asset set on every test and wraps it in a new table for
 * each request. The last tests run the real embedded assets through build_shell_context, checking
 * that each script's SHA-256 digest reaches the policy and that the served page carries that
 * policy.
 */
#include "shell/config/asset_table.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "shell/config/asset_serving.h"
#include "shell/config/content_security_policy.h"
#include "shell/config/shell_context.h"
#include "shell/unit/test_assets.h"

namespace torlu::shell {
namespace {

// The page the policy is inserted into; one test removes the inserted meta again and compares the
// result with this exact text.
constexpr const char* kPage =
    "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"UTF-8\" /><title>TORLU</title>"
    "<script type=\"module\" src=\"/assets/index-1.js\"></script></head>"
    "<body><div id=\"root\"></div></body></html>";
// Its single quotes reach the page unescaped, as the expected head below shows.
constexpr const char* kPolicy = "script-src 'self' 'sha256-abc'";

class AssetServing : public ::testing::Test {
  protected:
    AssetServing() {
        // add stores an entry compressed, while add_stored puts the bytes in as they are; a stored
        // "not a brotli stream" fails to decompress. The font bytes are built with an explicit
        // length of 6 so that the embedded NUL and the byte after it stay in the string.
        files.add("/index.html", kPage)
            .add("/assets/index-1.js", "console.log(1);")
            .add("/assets/index-1.css", "body{}")
            .add("/assets/font-400.woff2", std::string("wOF2\0\x01", 6))
            .add_stored("/broken.js", "not a brotli stream");
    }

    // Builds a fresh AssetTable from files.assets() on each call and serves with kPolicy.
    std::optional<ServedAsset> serve(std::string_view path) {
        return serve_asset(AssetTable(files.assets()), path, kPolicy);
    }

    testing::TestAssets files;
};

// The cases show that the leading slash is optional and that a query and a fragment are dropped
// before lookup; key always reports the slash-led name that was found.
TEST_F(AssetServing, FilesAreServedDecompressedWithTheirContentType) {
    struct Case {
        const char* path;
        const char* key;
        const char* type;
    };
    const Case cases[] = {
        {"/assets/index-1.js", "/assets/index-1.js", "text/javascript"},
        {"/assets/index-1.css", "/assets/index-1.css", "text/css"},
        {"/assets/font-400.woff2", "/assets/font-400.woff2", "font/woff2"},
        {"assets/index-1.js", "/assets/index-1.js", "text/javascript"},
        {"/assets/index-1.js?v=2#top", "/assets/index-1.js", "text/javascript"},
    };
    for (const Case& c : cases) {
        const auto served = serve(c.path);
        ASSERT_TRUE(served) << c.path;
        EXPECT_EQ(served->key, c.key) << c.path;
        EXPECT_EQ(served->content_type, c.type) << c.path;
    }
    EXPECT_EQ(serve("/assets/index-1.js")->body, "console.log(1);");
    EXPECT_EQ(serve("/assets/font-400.woff2")->body, std::string("wOF2\0\x01", 6));
}

// Any path that names no readable file gets the page with an HTML content type. This includes the
// empty path, the root with or without a query, missing files, "/index.htm", a nested index.html,
// and /broken.js, whose entry fails to decompress.
TEST_F(AssetServing, RootQueriesAndUnknownPathsGetThePage) {
    for (const char* path :
         {"", "/", "/index.html", "/index.html?surface=spotlight", "/?surface=tray", "/missing.png",
          "/assets/missing.js", "/settings/index.html", "/index.htm", "/broken.js"}) {
        const auto served = serve(path);
        ASSERT_TRUE(served) << path;
        EXPECT_EQ(served->key, "/index.html") << path;
        EXPECT_EQ(served->content_type, "text/html;charset=utf-8") << path;
    }
}

TEST_F(AssetServing, ThePageCarriesThePolicyFirstInItsHead) {
    const auto served = serve("/index.html");
    ASSERT_TRUE(served);
    // The policy meta must come right after the opening head tag, before the page's own charset
    // meta.
    const std::string expected_head =
        "<head><meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self' "
        "'sha256-abc'\"><meta charset=\"UTF-8\" />";
    EXPECT_NE(served->body.find(expected_head), std::string::npos) << served->body;
    std::string without_meta = served->body;
    // "<head>" is six characters, so the meta starts at index 6. If its closing '>' sits at index
    // k, the length k - 5 takes the span through that '>'.
    const std::string meta = expected_head.substr(6, expected_head.find('>', 6) - 5);
    without_meta.erase(without_meta.find(meta), meta.size());
    EXPECT_EQ(without_meta, kPage) << "nothing else of the page changes";
}

// With the page absent or undecompressible, there is nothing to fall back to, so serve_asset
// returns nothing even for an unknown path.
TEST_F(AssetServing, NothingWhenThePageItselfIsMissingOrBroken) {
    testing::TestAssets without_page;
    without_page.add("/assets/index-1.js", "x");
    EXPECT_FALSE(serve_asset(AssetTable(without_page.assets()), "/anything", kPolicy));
    testing::TestAssets broken_page;
    broken_page.add_stored("/index.html", "garbage");
    EXPECT_FALSE(serve_asset(AssetTable(broken_page.assets()), "/", kPolicy));
}

// Lookup is exact: a different case or a missing leading slash finds nothing. An empty file
// decompresses to an empty string rather than to nothing.
TEST(AssetTable, GetDecompressesEachReadAndRefusesBadStreams) {
    testing::TestAssets files;
    const std::string big(100000, 'x');
    files.add("/big.txt", big).add("/empty.txt", "");
    AssetTable table(files.assets());
    EXPECT_EQ(table.get("/big.txt"), big);
    EXPECT_EQ(table.get("/empty.txt"), "");
    EXPECT_FALSE(table.get("/BIG.TXT"));
    EXPECT_FALSE(table.get("big.txt"));
    EXPECT_EQ(table.keys(), (std::vector<std::string_view>{"/big.txt", "/empty.txt"}));

    // The buffer is sized to the worst case and then shrunk to the size the encoder wrote back
    // through size; quality 5 is enough to make a real stream.
    std::string compressed(BrotliEncoderMaxCompressedSize(big.size()), '\0');
    std::size_t size = compressed.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, big.size(),
                          reinterpret_cast<const std::uint8_t*>(big.data()), &size,
                          reinterpret_cast<std::uint8_t*>(compressed.data()));
    compressed.resize(size);
    const auto bytes = [](const std::string& text) {
        return std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()),
                                              text.size());
    };
    EXPECT_EQ(brotli_decompress(bytes(compressed)), big);
    // A stream cut short, a stream with a byte after its end, and empty input each decompress to
    // nothing.
    EXPECT_FALSE(brotli_decompress(bytes(compressed.substr(0, compressed.size() - 1))))
        << "a stream cut short";
    EXPECT_FALSE(brotli_decompress(bytes(compressed + "x"))) << "bytes after the stream";
    EXPECT_FALSE(brotli_decompress(bytes("")));
}

// The meta goes right after the head tag, matched regardless of case and attributes, and <header>
// is not taken for it. With no head, it goes after the html tag; with neither, after the doctype;
// otherwise at the very start. Each {} marks where the meta is expected.
TEST(PolicyMeta, GoesFirstIntoTheHeadWhereverItIs) {
    struct Case {
        const char* html;
        const char* expected;
    };
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"p\">";
    const Case cases[] = {
        {"<html><head><title>t</title></head></html>",
         "<html><head>{}<title>t</title></head></html>"},
        {"<HTML><HEAD lang=\"en\"><title>t</title></HEAD></HTML>",
         "<HTML><HEAD lang=\"en\">{}<title>t</title></HEAD></HTML>"},
        {"<html><body><header>x</header><head></head></body></html>",
         "<html><body><header>x</header><head>{}</head></body></html>"},
        {"<!DOCTYPE html><html lang=\"en\"><body></body></html>",
         "<!DOCTYPE html><html lang=\"en\">{}<body></body></html>"},
        {"<!doctype html><body></body>", "<!doctype html>{}<body></body>"},
        {"<p>bare</p>", "{}<p>bare</p>"},
    };
    for (const Case& c : cases) {
        std::string expected = c.expected;
        expected.replace(expected.find("{}"), 2, meta);
        EXPECT_EQ(insert_policy_meta(c.html, "p"), expected) << c.html;
    }
    // The policy text is escaped inside the attribute: a quote, &, < and > become entities.
    EXPECT_EQ(insert_policy_meta("<head>", "a\"b&c<d>"),
              "<head><meta http-equiv=\"Content-Security-Policy\" "
              "content=\"a&quot;b&amp;c&lt;d&gt;\">");
}

// Forms a CSP hash source from a SHA-256 digest in base64. The 32-byte digest encodes to 44
// characters, and with "'sha256-" and the closing quote that makes the 53 checked below. The
// 64-byte buffer also holds the NUL that EVP_EncodeBlock writes.
std::string sha256_digest_source(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    unsigned char encoded[64];
    const int length = EVP_EncodeBlock(encoded, digest, static_cast<int>(size));
    return "'sha256-" + std::string(reinterpret_cast<char*>(encoded), length) + "'";
}

// The expected digests are those of every .js entry, in the order keys() lists them, and
// table.digests for the page must match them exactly. Every entry must also decompress.
TEST(EmbeddedWebAssets, DigestsMatchTheEmbeddedScriptsAndEnterThePolicy) {
    const AssetTable table(embedded_web_assets());
    std::vector<std::string> expected;
    for (std::string_view key : table.keys()) {
        const auto plain = table.get(key);
        ASSERT_TRUE(plain) << key << " does not decompress";
        if (key.ends_with(".js")) {
            expected.push_back(sha256_digest_source(*plain));
        }
    }
    ASSERT_FALSE(expected.empty()) << "the page needs at least its script";
    const auto digests = table.digests("/index.html");
    EXPECT_EQ(std::vector<std::string>(digests.begin(), digests.end()), expected);
    for (const std::string& digest : expected) {
        EXPECT_EQ(digest.size(), 53u);
    }

    // The built policy must hold script-src 'self' followed by the same digests in the same order,
    // ending in ';'. A page request with a query must come back with that whole policy inside it.
    const ShellContext context = build_shell_context(embedded_web_assets());
    std::string with_digests = "script-src 'self'";
    for (const std::string& digest : expected) {
        with_digests += " " + digest;
    }
    EXPECT_NE(context.content_security_policy.find(with_digests + ";"), std::string::npos)
        << context.content_security_policy;
    EXPECT_NE(context.content_security_policy.find("style-src 'self' 'unsafe-inline';"),
              std::string::npos);
    const auto page =
        serve_asset(context.assets, "/index.html?surface=tray", context.content_security_policy);
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find(context.content_security_policy), std::string::npos);
}

// Pins the base policy's length. The digests go only after 'self' in script-src and every other
// directive is left as it was; an empty digest list leaves the policy unchanged.
TEST(ContentSecurityPolicy, DigestsFollowSelfInScriptSrcOnly) {
    EXPECT_EQ(kContentSecurityPolicy.size(), 123u);
    const std::string_view digests[] = {"'sha256-A'", "'sha256-B'"};
    EXPECT_EQ(policy_with_script_digests(kContentSecurityPolicy, digests),
              "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' "
              "'sha256-A' 'sha256-B'; font-src 'self' data:; img-src 'self' data: asset:");
    EXPECT_EQ(policy_with_script_digests(kContentSecurityPolicy, {}), kContentSecurityPolicy);
}

}  // namespace
}  // namespace torlu::shell
