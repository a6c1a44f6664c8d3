#pragma once

#include <nlohmann/json_fwd.hpp>

namespace torlu {

// Records sent to the pages keep their declaration order; values built as values (event payloads,
// the export file) use byte-wise sorted keys, which std::map gives `Json` for free. A header that
// only names them takes this one, so nlohmann's whole header reaches only the files that use it.
using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

}  // namespace torlu
