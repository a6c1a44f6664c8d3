#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/config/embedded_assets.h"

namespace torlu::shell {

// The embedded web files, looked up by exact key and decompressed on every read: the program
// keeps only the compressed bytes.
class AssetTable {
  public:
    explicit AssetTable(EmbeddedAssets assets) : assets_(assets) {}

    // The plain bytes; nothing for an unknown key or a stream that does not decompress.
    std::optional<std::string> get(std::string_view key) const;

    std::vector<std::string_view> keys() const;

    // The script digests for a page: those of every page (the page itself has no inline scripts).
    std::vector<std::string_view> digests(std::string_view page_key) const;

  private:
    EmbeddedAssets assets_;
};

// One Brotli stream decompressed; nothing when it is not a complete, valid stream.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed);

}  // namespace torlu::shell
