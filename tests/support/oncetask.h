// Work run inside a pass over the task tree, as a request's completion runs.
#pragma once
#include <functional>
#include <utility>

#include "lib/tasks.h"

namespace testsupport {

// A task whose step runs the body once, inside a pass over the task tree.
struct OnceTask : Task {
    explicit OnceTask(std::function<void()> body) : body_(std::move(body)) {}
    int Step() override {
        body_();
        return TaskFinish(this, 0);
    }
    std::function<void()> body_;
};

// A task that runs the body at each pass until it answers true: what a
// user does while a modal wait runs passes (answering a prompt the wait
// keeps open).  The tree deletes it once finished.
struct UntilTask : Task {
    explicit UntilTask(std::function<bool()> body) : body_(std::move(body)) {}
    int Step() override { return body_() ? TaskFinish(this, 0) : TaskWait(this, 0); }
    std::function<bool()> body_;
};

// Runs the body in one pass; the tree deletes the finished task itself.
inline void RunInPass(std::function<void()> body) {
    new OnceTask(std::move(body));
    TaskRunRound();
}

}  // namespace testsupport
