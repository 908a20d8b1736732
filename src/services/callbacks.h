// A list of subscribers called in subscription order, as the game's event
// fields ("callback lists") are.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace ph {

template <class... A>
class CallbackList {
public:
    using Fn = std::function<void(A...)>;
    using Token = int;

    // The token removes this subscription again.
    Token add(Fn fn) {
        Token t = nextToken_++;
        entries_.push_back({t, std::move(fn)});
        return t;
    }
    bool remove(Token t) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [t](const Entry& e) { return e.token == t; });
        if (it == entries_.end()) return false;
        entries_.erase(it);
        return true;
    }
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    bool contains(Token t) const {
        return std::any_of(entries_.begin(), entries_.end(), [t](const Entry& e) { return e.token == t; });
    }

    // Calls everyone subscribed when the call began. A subscriber removed by an
    // earlier one during the call is skipped (its owner may be gone); one
    // added during the call is first called next time.
    void invoke(A... args) {
        std::vector<Entry> snapshot = entries_;
        for (Entry& e : snapshot)
            if (contains(e.token)) e.fn(args...);
    }

private:
    struct Entry {
        Token token;
        Fn fn;
    };
    std::vector<Entry> entries_;
    Token nextToken_ = 1;
};

}  // namespace ph
