// The shell's side of outstanding requests: the modal wait for all of them
// and the watchers that ask what they do.
#pragma once

// Runs the requests until none is outstanding.  Inside a pass over the task
// tree, where that could never end, it reports the internal error
// "Recursive call to RunTasks" and returns at once.  For now it runs them
// once through: no credential prompt exists yet to wait for.
void RunTasks();
// True when an outstanding transfer writes to the URL or path, so that what
// is there now is not yet what will be.  For now the only such transfers
// are stores: a request to store a document at that name still queued or
// running.
bool AppIsDestinationBusy(const char* name);
