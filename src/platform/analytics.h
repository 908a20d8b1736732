// The analytics and messaging service. It is started once and says when it
// is ready; the game reports named events (the main menu, the rooms the camera
// reaches); nothing is ever read back.
//
// The desktop implementation sends nothing anywhere and writes nothing to the
// log; it only remembers what it was told, so tests can see the calls. It is
// ready at the end of the frame in which it was started.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ph {

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void logEvent(const std::string& name) = 0;
    // `onReady` is called once, on the main thread, when the service has
    // started; a service that cannot start never calls it.
    virtual void start(std::function<void()> onReady) = 0;

    static Analytics& get();
    static void install(std::unique_ptr<Analytics> analytics);
};

class DesktopAnalytics : public Analytics {
public:
    void logEvent(const std::string& name) override { events_.push_back(name); }
    void start(std::function<void()> onReady) override;
    const std::vector<std::string>& events() const { return events_; }

private:
    std::vector<std::string> events_;
};

}  // namespace ph
