#pragma once

#include <QString>
#include <string_view>

namespace torlu::shell {

// The core's texts are UTF-8 throughout.
inline QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace torlu::shell
