/*
 * These tests build small trees of tasks, run passes over them and compare what happened with an
 * expected log, flag set or child list. A pass is started with TaskRunRound for the whole tree or
 * with TaskRun for one task and what hangs below it. Scripted tasks write to a Log that belongs to
 * the test, so a test declares its log first and deletes its top task before the log goes out of
 * scope. Deleting that task takes its subtree along, which is why children are made with new and
 * not freed one by one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/tasks.h"

namespace {

using Log = std::vector<std::string>;

// A task that answers from a script, one answer a step: 1 continue, 0 wait,
// -1 finish (0 once the script is used up), and logs its steps, its
// ChildrenDone and its deletion.  Like the base Step it first sweeps its
// finished children.
struct Scripted : Task {
    Scripted(Task* parent, std::string name, Log* log, std::vector<int> answers = {})
        : Task(parent), name(std::move(name)), log(log), answers(std::move(answers)) {}
    // This body runs before the base destructor, so a parent's line comes before those of the
    // children deleted with it.
    ~Scripted() override { log->push_back("delete " + name); }

    int Step() override {
        // The sweep comes before the log line, which is why "delete c1" and "delete c0" stand
        // before "step P" in the expected logs.
        TaskStep(this);
        log->push_back("step " + name);
        // An empty script therefore waits at each step, while {1, -1} continues once and finishes
        // on its second step.
        int answer = steps < answers.size() ? answers[steps] : 0;
        ++steps;
        if (answer < 0) return TaskFinish(this, 0);
        return answer ? TaskContinue(this, 0) : TaskWait(this, 0);
    }
    void ChildrenDone() override {
        // Logged before the base call because that call deletes the children, whose own lines must
        // follow.
        log->push_back("children done " + name);
        TaskChildrenDone(this);
    }

    std::string name;
    Log* log;
    std::vector<int> answers;
    size_t steps = 0;
};

// A task whose step runs a piece of the test.
template <typename Fn>
struct Probe : Task {
    // The closure is copied, but what it captured by reference stays in the test, so those locals
    // must outlive the task.
    explicit Probe(Task* parent, Fn fn) : Task(parent), fn(fn) {}
    int Step() override { return fn(this); }
    Fn fn;
};

int CountChildren(const Task* t) {
    int n = 0;
    for (const Task* c = t->child; c; c = c->next) ++n;
    return n;
}

}  // namespace

TEST(TaskTree, TheFirstTaskMakesTheRootAndAPassBeforeItDoesNothing) {
    // Drops the tree an earlier test in the same process may have left, since the root stays after
    // its children are gone.
    TaskReset();
    EXPECT_EQ(TaskRunRound(), 0);
    EXPECT_EQ(TaskRoot(), nullptr);

    Log log;
    auto* first = new Scripted(nullptr, "first", &log, {1, 0});
    Task* root = TaskRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->child, first);
    EXPECT_EQ(first->parent, root);
    EXPECT_EQ(first->next, nullptr);

    EXPECT_EQ(TaskRunRound(), 0);  // the root's own step answers nothing
    EXPECT_EQ(log, (Log{"step first", "step first"}));
    delete first;
    EXPECT_EQ(root->child, nullptr);
}

TEST(TaskTree, APassInsideAStepDoesNothingAndTheDepthIsOne) {
    // The -1 values match no expected result, so a step that never ran cannot pass for a right
    // answer.
    int depthInside = -1, nested = -1, depthAfterNested = -1, steps = 0;
    auto step = [&](Task* self) {
        ++steps;
        depthInside = TaskDepth();
        nested = TaskRunRound();
        depthAfterNested = TaskDepth();
        return TaskWait(self, 0);
    };
    auto* probe = new Probe<decltype(step)>(nullptr, step);
    EXPECT_EQ(TaskDepth(), 0);
    TaskRunRound();
    EXPECT_EQ(steps, 1);  // the nested pass stepped nothing
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(depthAfterNested, 1);
    EXPECT_EQ(TaskDepth(), 0);
    delete probe;
}

// Children are visited newest first, so c2 comes before c1 and c0. In the last case c2 waits, c1
// continues and then finishes, and c0 was finished beforehand. Since c1 progressed, P steps, and
// its sweep deletes c1 and c0 and leaves c2.
TEST(TaskTree, AParentStepsOnlyAfterAChildProgressedAndSweepsWhenAllAreDone) {
    struct ChildCase {
        std::vector<int> answers;
        bool doneBefore;
    };
    struct Case {
        const char* what;
        std::vector<ChildCase> children;  // oldest first
        Log log;
        int left;
    } cases[] = {
        {"none progresses, one waits",
         {{{0}, false}, {{}, true}, {{0}, false}},
         {"step c2", "step c0"},
         3},
        {"none progresses, all done",
         {{{}, true}, {{}, true}, {{}, true}},
         {"children done P", "delete c2", "delete c1", "delete c0"},
         0},
        {"one progresses and finishes",
         {{{}, true}, {{1, -1}, false}, {{0}, false}},
         {"step c2", "step c1", "step c1", "delete c1", "delete c0", "step P"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        auto* parent = new Scripted(nullptr, "P", &log);
        for (size_t i = 0; i < c.children.size(); ++i) {
            auto* child = new Scripted(parent, "c" + std::to_string(i), &log, c.children[i].answers);
            if (c.children[i].doneBefore) TaskFinish(child, 0);
        }
        TaskRun(parent);
        // Compared before the parent is deleted, as that adds more lines to the log.
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(CountChildren(parent), c.left);
        delete parent;
    }
}

// Finishing on the first step is not progress: {-1} leaves TASK_DONE alone and the parent
// unstepped, while {1, -1} progressed before it finished and so wakes the parent.
TEST(TaskTree, AChildIsSteppedAgainWhileItProgressesButNotOnceFinished) {
    struct Case {
        std::vector<int> answers;
        size_t steps;
        unsigned flags;
        int parentSteps;
    } cases[] = {
        {{1, 1, 0}, 3, TASK_RUNNABLE | TASK_PROGRESSED, 1},
        {{1, -1}, 2, TASK_DONE | TASK_PROGRESSED, 1},
        {{-1}, 1, TASK_DONE, 0},
        {{0}, 1, TASK_RUNNABLE, 0},
    };
    for (const Case& c : cases) {
        Log log;
        int parentSteps = 0;
        // The parent keeps its finished children, and a waiting sibling keeps
        // ChildrenDone away, so that the child can be looked at after the pass.
        auto count = [&](Task* self) {
            ++parentSteps;
            return TaskWait(self, 0);
        };
        auto* parent = new Probe<decltype(count)>(nullptr, count);
        new Scripted(parent, "sibling", &log);
        auto* child = new Scripted(parent, "c", &log, c.answers);
        TaskRun(parent);
        // Steps, flags and parent count are read before the second pass, which changes them for
        // tasks that only wait.
        EXPECT_EQ(child->steps, c.steps);
        EXPECT_EQ(child->flags, c.flags);
        EXPECT_EQ(parentSteps, c.parentSteps);
        TaskRun(parent);
        if (c.flags & TASK_DONE) {
            EXPECT_EQ(child->steps, c.steps);  // never stepped again
        }
        delete parent;
    }
}

TEST(TaskTree, AnOlderSiblingSeesWhetherANewerOneProgressedInThisPass) {
    Log log;
    auto* parent = new Scripted(nullptr, "P", &log);
    std::vector<bool> seen;
    Task* watched = nullptr;
    auto watch = [&](Task* self) {
        seen.push_back(watched->flags & TASK_PROGRESSED);
        return TaskWait(self, 0);
    };
    // Made before the watched task, so it is the older one and is visited after it. The pointer it
    // reads is set before the first pass.
    new Probe<decltype(watch)>(parent, watch);
    watched = new Scripted(parent, "watched", &log, {1, 0, 0});
    TaskRun(parent);
    TaskRun(parent);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    delete parent;
}

TEST(TaskTree, ATaskMadeDuringAPassIsFirstSteppedInTheNext) {
    Log log;
    auto* parent = new Scripted(nullptr, "P", &log);
    auto spawn = [&](Task* self) {
        // The result marks that the child was made: it is zero on the first step, and the wait
        // below passes 1. The new child goes to the front of the list, which the walk has already
        // passed.
        if (!self->result) new Scripted(parent, "new", &log);
        return TaskWait(self, 1);
    };
    new Probe<decltype(spawn)>(parent, spawn);
    TaskRun(parent);
    EXPECT_TRUE(log.empty());
    TaskRun(parent);
    EXPECT_EQ(log, Log{"step new"});
    delete parent;
}

// The list under G runs newer, P, older, so removing P must join newer to older. C1 is logged
// before B because a child's whole subtree goes before the next sibling.
TEST(TaskTree, DeletingATaskDeletesItsSubtreeNewestFirstAndMendsItsParentsList) {
    Log log;
    auto* grand = new Scripted(nullptr, "G", &log);
    auto* older = new Scripted(grand, "older", &log);
    auto* middle = new Scripted(grand, "P", &log);
    auto* newer = new Scripted(grand, "newer", &log);
    new Scripted(middle, "A", &log);
    new Scripted(middle, "B", &log);
    auto* c = new Scripted(middle, "C", &log);
    new Scripted(c, "C1", &log);

    delete middle;
    EXPECT_EQ(log, (Log{"delete P", "delete C", "delete C1", "delete B", "delete A"}));
    EXPECT_EQ(grand->child, newer);
    EXPECT_EQ(newer->next, older);
    EXPECT_EQ(older->next, nullptr);
    delete grand;
}

#ifndef NDEBUG
TEST(TaskTreeDeathTest, AVisitThatDeletesTheSiblingTheWalkGoesToNextIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Log log;
            auto* parent = new Scripted(nullptr, "P", &log);
            Task* older = new Scripted(parent, "older", &log);
            auto killer = [&](Task* self) {
                // The killer is newer than its victim, so the walk visits it first and would go on
                // to the deleted task.
                delete older;
                return TaskWait(self, 0);
            };
            new Probe<decltype(killer)>(parent, killer);
            TaskRun(parent);
        },
        "a visit deleted the task its walk is on or goes to next");
}
#endif
