// Message boxes when nobody is there to answer them.  The boxes themselves
// are declared in shell/services.h.
#pragma once

// While set (the session's end sets it), and from the moment the session's
// end is signalled (KitAppSessionEnding), a note, error or warning box is
// not shown: its text goes to standard error, so that nothing waits for a
// user who has gone.  A question is not asked at all and answers 0, as a
// box closed without a choice.
extern bool MsgUnattended;
