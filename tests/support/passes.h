// Passes over the task tree in real time, for tests that drive the library's
// network work themselves (a virtual clock stands still meanwhile): until a
// condition holds, with a limit so that a fault fails the test instead of
// hanging it.
#pragma once
#include <functional>

#include <gtest/gtest.h>

#include "kit/test_driver.h"
#include "lib/crud.h"

namespace testsupport {

// Runs passes, sleeping in the connections' wait between them, until done
// answers true (then true) or the seconds have passed (then false).
bool PassUntil(const std::function<bool()>& done, int seconds = 10);

// For a request whose peer has gone quiet: on the app's virtual clock it is
// still queued a millisecond before the connections' idle limit
// (CONN_IDLE_MILLIS from now), and ends once the limit is reached.
::testing::AssertionResult EndsAtTheIdleLimit(kittest::App& app, CrudId id);

}  // namespace testsupport
