// The cooperative task scheduler.  All slow work of the library (connecting,
// sending, receiving, starting queued requests) runs as tasks on the one
// thread: a task's Step does a little work and returns at once.  Tasks form
// one tree under a root task; the application's tick runs a pass over it
// (TaskRunRound), which steps every task that has something to do.
#pragma once
#include <cstdint>

#include "lib/memory.h"

// Task flags.
constexpr unsigned TASK_RUNNABLE = 0x1;    // takes part in passes
constexpr unsigned TASK_PROGRESSED = 0x2;  // made progress in the current pass
constexpr unsigned TASK_DONE = 0x4;        // finished

// The base of every task.  A task is owned by whoever its class names; the
// tree only links tasks, and deleting a task deletes its subtree.
struct Task : MemObject {
    // The task becomes the newest child of the parent, or of the
    // root task when none is given (the first task of the run makes the root).
    // It starts runnable with result 0.
    explicit Task(Task* parent = nullptr);
    // Deletes the children, newest first, then leaves the
    // parent's list.
    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // A bounded piece of work: non-zero when the task made progress and wants
    // to be stepped again at once, 0 when it has nothing more to do in this
    // pass.  It ends its task with TaskFinish and never deletes its own task.
    // The base (TaskStep) deletes the children that are done.
    virtual int Step();
    // Called in a pass in which no child made progress and every child is
    // done.  The base (TaskChildrenDone) deletes them all.
    virtual void ChildrenDone();

    Task* parent = nullptr;  // null only for the root task
    Task* next = nullptr;    // the next older sibling
    Task* child = nullptr;   // the newest child
    // What the task publishes to its watcher; for a protocol task the id of
    // its current reply document.
    int32_t result = 0;
    unsigned flags = TASK_RUNNABLE;
    // How many walks are on this task or go to it next: it must not be
    // deleted meanwhile.
    unsigned pins = 0;
};

// Stores the result and ends the task: done, and no longer runnable.  Answers 0.
int TaskFinish(Task* task, int32_t result);
// Stores the result; the end of a step that progressed and wants more.  Answers 1.
int TaskContinue(Task* task, int32_t result);
// Stores the result; the end of a step with nothing more to do.  Answers 0.
int TaskWait(Task* task, int32_t result);

// One visit of a task and its subtree: a task without children is stepped;
// otherwise its children are visited newest first, each runnable one again
// and again while it progresses, and the task itself is stepped only when one
// of them progressed.  When none did and all are done, ChildrenDone runs.
// Answers non-zero when the task made progress.
int TaskRun(Task* task);
int TaskStep(Task* task);
void TaskChildrenDone(Task* task);

// One pass over the tree.  Inside a pass it does nothing and answers 0, so
// work that runs passes itself (waits, modal prompts) must first ask TaskDepth.
int TaskRunRound();
// The number of passes begun since the run started: work that is bounded
// per pass (a connection's reading) tells one pass from the next by it.
uint64_t TaskRoundCount();
// The number of passes running: 0 outside, 1 inside every step and every
// routine a step calls.
int TaskDepth();
// The root task, or null before the first task of the run.
Task* TaskRoot();
// For tests: deletes the root task with every task still under it, so that
// the next task makes a new root as the first task of a run does.  Nothing
// happens inside a pass.  Whoever still holds one of those tasks must have
// let go of it first.
void TaskReset();
