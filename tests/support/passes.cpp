/*
 * Drives the task tree in rounds until a condition holds or a real-time deadline passes, and
 * checks an idle limit by moving the app's virtual clock to just before it and then onto it.
 */
#include "tests/support/passes.h"

#include <chrono>

#include "lib/conntask.h"
#include "lib/crudtask.h"
#include "lib/tasks.h"

namespace testsupport {

bool PassUntil(const std::function<bool()>& done, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with 0
    // seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        TaskRunRound();
        ConnWait(10);
    }
    return true;
}

::testing::AssertionResult EndsAtTheIdleLimit(kittest::App& app, CrudId id) {
    app.advance(CONN_IDLE_MILLIS - 1);
    for (int i = 0; i < 5; ++i) TaskRunRound();
    if (!CrudIsQueuedId(id)) return ::testing::AssertionFailure() << "given up before the limit";
    app.advance(1);
    if (!PassUntil([id] { return !CrudIsQueuedId(id); }))
        return ::testing::AssertionFailure() << "still waiting past the limit";
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
