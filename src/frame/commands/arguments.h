#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "policy/policy_file.h"
#include "records/json.h"
#include "records/user_settings.h"

namespace torlu::commands {

template <typename T>
using ArgResult = std::expected<T, std::string>;

// Reads one command's arguments by key and type. Each failure is the invoke error the page
// receives, naming the argument's key and the command.
class Arguments {
  public:
    Arguments(std::string_view command, const OrderedJson& args) : command_(command), args_(args) {}

    ArgResult<std::string> text(std::string_view key) const;
    // Absent and null both mean no value.
    ArgResult<std::optional<std::string>> optional_text(std::string_view key) const;
    ArgResult<double> number(std::string_view key) const;
    // Integral and within the signed 64-bit range; 1.5 or 1e3 are refused.
    ArgResult<std::int64_t> integer(std::string_view key) const;
    ArgResult<bool> flag(std::string_view key) const;
    ArgResult<std::vector<std::string>> text_list(std::string_view key) const;
    ArgResult<UserSettings> user_settings(std::string_view key) const;
    ArgResult<policy::GatePolicy> gate_policy(std::string_view key) const;
    // Any JSON value, handed over where it lies: a copy would recurse as deep as the value is.
    ArgResult<std::reference_wrapper<const OrderedJson>> json_value(std::string_view key) const;

  private:
    // The value under `key`, or the invoke error for a missing key or a non-object argument set.
    ArgResult<const OrderedJson*> required(std::string_view key) const;
    std::string invalid(std::string_view key, std::string_view reason) const;

    template <typename T, typename Reader>
    ArgResult<T> decode(std::string_view key, Reader reader) const;

    std::string_view command_;
    const OrderedJson& args_;
};

}  // namespace torlu::commands
