// The task window's event handler and the kit application around it.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

// What the task window does with its events: its creation reads the
// preferences; its close box and the end of the session end the program,
// writing the preferences when they changed.
long AppTaskEventHandler(WINDOW win, EVENT* ev);
// Creates the kit application with the task window and runs it; returns
// when the program ends.
void AppRun(int argc, char** argv);
