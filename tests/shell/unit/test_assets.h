#pragma once

#include <brotli/encode.h>

#include <deque>
#include <string>
#include <vector>

#include "shell/config/embedded_assets.h"

namespace torlu::testing {

// A small asset table built in the test: each file compressed the way the build compresses.
class TestAssets {
  public:
    TestAssets& add(std::string key, const std::string& plain) {
        std::string compressed(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
        std::size_t size = compressed.size();
        BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                              plain.size(), reinterpret_cast<const std::uint8_t*>(plain.data()),
                              &size, reinterpret_cast<std::uint8_t*>(compressed.data()));
        compressed.resize(size);
        return add_stored(std::move(key), std::move(compressed));
    }

    // Stores bytes as they are, for streams that are not valid Brotli.
    TestAssets& add_stored(std::string key, std::string stored) {
        keys_.push_back(std::move(key));
        stored_.push_back(std::move(stored));
        files_.push_back({keys_.back(),
                          {reinterpret_cast<const unsigned char*>(stored_.back().data()),
                           stored_.back().size()}});
        return *this;
    }

    shell::EmbeddedAssets assets(std::vector<std::string_view> digests = {}) {
        digests_ = std::move(digests);
        return {files_, digests_};
    }

  private:
    std::deque<std::string> keys_;
    std::deque<std::string> stored_;
    std::vector<shell::EmbeddedAsset> files_;
    std::vector<std::string_view> digests_;
};

}  // namespace torlu::testing
