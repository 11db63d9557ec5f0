// The tick: the task window's 50 ms timer step, which runs the work deferred
// out of passes over the task tree and then one pass.
#pragma once

// The timer's interval.
constexpr long TICK_MILLIS = 50;

// Outside a pass over the task tree: the quit asked for during one, the
// deferred saves and window closes, the queued image fetches, slices of the
// picture decodings that go on between passes, the purge of
// unshown documents, a queued chooser completion, the idle hook, a deferred
// new Sitebox, the request pump's making, the windows' status texts and the
// timed reloads.  Then always the caret's blink and one pass (a nested pass
// does nothing).  Answers the pass's result.  Once the program has exited
// it does nothing more and answers 0.
int TickDispatch();
// Ticks until no document has a deferred save left, sleeping between ticks
// until a socket is ready; nothing inside a pass, where the saves cannot
// run, nor once the program has exited.
void TickWhileDocWork();
