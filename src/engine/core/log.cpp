#include "engine/core/log.h"

#include <cstdio>

namespace ph {

void Log::line(std::string_view text) {
    // Keep a long session from growing without bound; the newest lines matter.
    constexpr size_t kMaxLines = 20000;
    if (lines_.size() >= kMaxLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxLines / 4);
    lines_.emplace_back(text);
    if (echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace ph
