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

// Runs the body in one pass; the tree deletes the finished task itself.
inline void RunInPass(std::function<void()> body) {
    new OnceTask(std::move(body));
    TaskRunRound();
}

}  // namespace testsupport
