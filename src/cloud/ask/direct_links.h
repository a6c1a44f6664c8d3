#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/ask/ask_answer.h"

namespace torlu::cloud {

// The places an answer offers to reopen: at most four, each address or path once, in the order
// they were found.
class DirectLinks {
  public:
    static constexpr std::size_t kMaxLinks = 4;

    bool full() const { return links_.size() >= kMaxLinks; }
    bool empty() const { return links_.empty(); }
    const std::vector<DirectLink>& links() const { return links_; }
    std::vector<DirectLink> release() { return std::move(links_); }

    // Marks the place as taken; false when it was taken before.
    bool mark_seen(const std::string& uri) { return seen_.insert(uri).second; }
    // Appends a place that was just marked, unless the list is full.
    void append(DirectLink link);

    // Adds the first of `uris` that are new, labelled by their own address or file name: the
    // first four are looked at, a repeated one still using up its place.
    void top_up_from(const std::vector<std::string>& uris);

  private:
    std::vector<DirectLink> links_;
    std::set<std::string, std::less<>> seen_;
};

}  // namespace torlu::cloud
