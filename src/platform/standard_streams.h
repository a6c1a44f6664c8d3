#pragma once

namespace torlu::platform {

// Standard output and error as bytes: without this the Windows C run time writes every "\n" as
// "\r\n", which a reader of JSON lines does not expect. Nothing to do elsewhere.
void use_binary_standard_streams();

}  // namespace torlu::platform
