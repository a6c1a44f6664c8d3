#pragma once

#include <span>
#include <string_view>

namespace torlu::shell {

// One file of the web build: its path with a leading "/" and its bytes as one Brotli stream.
struct EmbeddedAsset {
    std::string_view key;
    std::span<const unsigned char> compressed;
};

// The files of the web build and the CSP digests of its script files ("'sha256-…'"), which
// every page needs.
struct EmbeddedAssets {
    std::span<const EmbeddedAsset> files;
    std::span<const std::string_view> script_digests;
};

// The web interface compiled into this program (generated at build time from the web build).
EmbeddedAssets embedded_web_assets();

}  // namespace torlu::shell
