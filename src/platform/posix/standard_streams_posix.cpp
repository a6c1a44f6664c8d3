/*
 * The UTF-8 stream wrapper needs no setup or teardown here.
 */
#include "platform/standard_streams.h"

namespace torlu::platform {

Utf8StandardStreams::Utf8StandardStreams() = default;

Utf8StandardStreams::~Utf8StandardStreams() = default;

}  // namespace torlu::platform
