// The SDK's answers, brought to the component that asked.
//
// The SDK may answer long after the call and on its own thread, when the
// scene that asked may already be gone. An answer therefore never carries a
// pointer: it is queued on the main thread's event queue and, when it runs,
// looks its asker up by object id; an asker that has gone is not touched
// (one log line says so). An answer nobody waits for is only logged.
#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "platform/sdk.h"

class SdkAnswers {
public:
    using Handler = std::function<void(ph::Component& asker, ph::SdkOutcome outcome)>;

    // The next answer to `operation` goes to `handler` with `asker`, if the
    // asker is still alive then. Answers to one operation go in asking order.
    static void expect(const std::string& operation, ph::Component& asker, Handler handler);

    // Any thread: queues the answer for the main thread (installed as the
    // SDK's receiver on the first expect()).
    static void receive(const ph::SdkResult& result);

    // Forgets every waiting asker (a new game world).
    static void reset();
    static size_t waiting();
};
