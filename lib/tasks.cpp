#include "lib/tasks.h"

#include <cassert>

namespace {

bool g_rootMade = false;
Task* g_root = nullptr;
int g_depth = 0;
uint64_t g_rounds = 0;

// Marks the child a walk visits and the sibling it goes to next, which it
// has already remembered: deleting either during the visit would send the
// walk into freed memory.
class WalkPin {
public:
    WalkPin(Task* visited, Task* next) : visited_(visited), next_(next) {
        ++visited_->pins;
        if (next_) ++next_->pins;
    }
    ~WalkPin() {
        --visited_->pins;
        if (next_) --next_->pins;
    }
    WalkPin(const WalkPin&) = delete;
    WalkPin& operator=(const WalkPin&) = delete;

private:
    Task* visited_;
    Task* next_;
};

}  // namespace

Task::Task(Task* parent_) {
    if (!g_rootMade) {
        // The root is made by the first task of the run; while it is being
        // constructed it finds no root and so gets no parent.
        g_rootMade = true;
        g_root = new Task(nullptr);
    }
    parent = parent_ ? parent_ : g_root;
    if (parent) {
        next = parent->child;
        parent->child = this;
    }
}

Task::~Task() {
    assert(pins == 0 && "a visit deleted the task its walk is on or goes to next");
    while (child) delete child;
    if (!parent) return;
    Task** link = &parent->child;
    while (*link && *link != this) link = &(*link)->next;
    if (*link) *link = next;
}

int Task::Step() { return TaskStep(this); }

void Task::ChildrenDone() { TaskChildrenDone(this); }

int TaskFinish(Task* task, int32_t result) {
    task->result = result;
    task->flags = (task->flags | TASK_DONE) & ~TASK_RUNNABLE;
    return 0;
}

int TaskContinue(Task* task, int32_t result) {
    task->result = result;
    return 1;
}

int TaskWait(Task* task, int32_t result) {
    task->result = result;
    return 0;
}

int TaskRun(Task* task) {
    if (!task->child) return task->Step();
    int progressed = 0;
    for (Task* c = task->child; c;) {
        Task* next = c->next;  // the walk goes on from here whatever the visit adds
        WalkPin pin(c, next);
        c->flags &= ~TASK_PROGRESSED;
        if ((c->flags & TASK_RUNNABLE) && TaskRun(c)) {
            c->flags |= TASK_PROGRESSED;
            ++progressed;
            while ((c->flags & TASK_RUNNABLE) && TaskRun(c)) {
            }
        }
        c = next;
    }
    if (progressed) return task->Step();
    for (Task* c = task->child; c; c = c->next)
        if (!(c->flags & TASK_DONE)) return 0;
    task->ChildrenDone();
    return 0;
}

int TaskStep(Task* task) {
    for (Task *c = task->child, *next; c; c = next) {
        next = c->next;
        if (c->flags & TASK_DONE) delete c;
    }
    return 0;
}

void TaskChildrenDone(Task* task) {
    while (task->child) delete task->child;
}

int TaskRunRound() {
    struct Depth {
        Depth() { ++g_depth; }
        ~Depth() { --g_depth; }  // also when a routine of a step throws
    } depth;
    if (g_depth != 1 || !g_root) return 0;
    ++g_rounds;
    return TaskRun(g_root);
}

uint64_t TaskRoundCount() { return g_rounds; }

int TaskDepth() { return g_depth; }

Task* TaskRoot() { return g_root; }

void TaskReset() {
    if (g_depth) return;
    delete g_root;
    g_root = nullptr;
    g_rootMade = false;
}
