// The task window's event handler and the kit application around it.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

// The task window's 50 ms timer, running from its creation to its destruction.
extern long AppTickTimer;

// The task window's events: its creation starts the native help hook, the
// tick's timer and the start-up; its destruction stops both; its close box
// quits; its menu commands go to the task menu's dispatch; the timer ticks;
// a quit that asks is allowed, and a session's end ends the program without
// a question (AppSessionEnd).  Answers 0.
long AppTaskEventHandler(WINDOW win, EVENT* ev);
// Creates the kit application with the task window and runs it; returns
// when the program ends.
void AppRun(int argc, char** argv);
