#pragma once

#include <string_view>

#include "cloud/ask/ask_answer.h"
#include "context/context.h"

namespace torlu::cloud {

// Body of `ask_torlu`: answers a free-text question about recent work. Without open threads
// it gives the onboarding answer and asks nobody. While the user chose the cloud sync mode and
// the collector is not shielded, the question goes with the first eight open threads to the
// cloud service, and a usable reply is completed from the local threads; in every other case,
// and on any failure of that call, the local recall search answers. Never fails. Blocks for up
// to the cloud call's own limits, so it runs off the UI thread.
AskAnswer ask_torlu(Context& context, std::string_view query);

}  // namespace torlu::cloud
