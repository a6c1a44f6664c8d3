#pragma once

#include <ostream>
#include <string_view>

namespace torlu::headless {

// Writes the runner's answer where memory ran out outside the command (reading the arguments,
// setting the command up, or writing its answer out): "TORLU could not finish NAME: not enough
// memory" as a JSON string and a line break. Written piece by piece, asking for no memory: memory
// may be too short by then for any text to be built, and nothing may be held back for it (the
// reserve is taken at the start only where memory allows). A name that is not UTF-8 has each byte
// that does not fit replaced.
void write_memory_short_answer(std::ostream& out, std::string_view name) noexcept;

}  // namespace torlu::headless
