// The debug log: plain lines, kept in order for the scripted dump and echoed
// to standard error when asked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ph {

class Log {
public:
    static void line(std::string_view text);
    static const std::vector<std::string>& lines() { return lines_; }
    static void clear() { lines_.clear(); }
    static inline bool echo = false;

private:
    static inline std::vector<std::string> lines_;
};

}  // namespace ph
