// The modal waits: loops that run the task tree until given requests are
// done.  They let the kit dispatch events where a user must be able to
// answer (the credential prompt), sleep until a socket is ready or the next
// tick is due after a turn that moved nothing, and refuse to start inside a
// pass over the task tree ("Recursive call to RunTasks").  Each ends once
// the program has exited.
#pragma once

struct Sitebox;

// Until no request is outstanding and none waits for credentials.  Answers 0.
int RunTasks();
// Until no request belongs to the window record (AppFindWindowRequest) and
// none waits for credentials; or until the record's window is gone.
void RunTasksForWindow(void* record);
// Until no request belongs to the Sitebox's window or to a view of one of
// its loaded pages, and none waits for credentials; a Sitebox without a
// window waits as RunTasks does.  Ends when the Sitebox is no longer open.
void RunTasksForSitebox(Sitebox* sitebox);
