#pragma once

#include <vector>

#include "context/context.h"
#include "policy/policy_file.h"
#include "privacy/views/privacy_views.h"

namespace torlu::privacy {

// The capture sources the user sees, always seven in catalogue order. An id missing from the
// policy shows its default; screen captures always show off. Ids outside the catalogue stay in
// the file but are not listed.
std::vector<CapturePrimitive> build_capture_primitives(const policy::PolicyFile& policy);

// Body of `get_capture_primitives`: reads the policy without the lock and never fails.
std::vector<CapturePrimitive> get_capture_primitives(Context& context);

}  // namespace torlu::privacy
