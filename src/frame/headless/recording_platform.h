#pragma once

#include "frame/headless/operation_log.h"
#include "platform/clipboard.h"
#include "platform/opener.h"
#include "platform/system_services.h"
#include "records/json.h"

namespace torlu::headless {

// Opens nothing: records {"open": TARGET} and succeeds, or, told to fail, answers the failure
// this system's opener gives when no application takes the target.
class LoggedOpener final : public platform::Opener {
  public:
    explicit LoggedOpener(OperationLog& log, bool fails = false) : log_(log), fails_(fails) {}
    std::expected<void, std::string> open(std::string_view target) override {
        OrderedJson entry = OrderedJson::object();
        entry["open"] = std::string(target);
        log_.record(std::move(entry));
        if (fails_) {
            return std::unexpected(platform::system_opener_refusal_text());
        }
        return {};
    }

  private:
    OperationLog& log_;
    bool fails_;
};

// Leaves the system clipboard alone: records {"clipboard": TEXT} and succeeds.
class LoggedClipboard final : public platform::Clipboard {
  public:
    explicit LoggedClipboard(OperationLog& log) : log_(log) {}
    std::expected<void, std::string> write_text(std::string_view text) override {
        OrderedJson entry = OrderedJson::object();
        entry["clipboard"] = std::string(text);
        log_.record(std::move(entry));
        return {};
    }

  private:
    OperationLog& log_;
};

}  // namespace torlu::headless
