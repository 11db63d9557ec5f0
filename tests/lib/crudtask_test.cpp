/*
 * Checks the pump that starts queued requests, limits how many run, and delivers or releases their
 * replies. In most tests a back end gives each remote request a Held task, which stays idle until
 * the test hands it a partial or final reply, and TaskRunRound then moves everything on by one
 * pass. The callbacks write what they receive into a Log, so a test can compare who got which
 * reply and whose context was released. The fixture ends all held tasks before it removes the back
 * end. The last test uses real connections to scripted servers instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/test_driver.h"
#include "lib/conntask.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/respages.h"
#include "tests/support/netprefs.h"
#include "tests/support/passes.h"
#include "tests/support/replies.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/tempfolder.h"

using testsupport::ReadReply;

namespace {

// A protocol task the test drives: it waits until told to publish a partial
// reply or to finish with a reply, or finishes by itself after a number of
// idle steps.
struct Held : Task {
    // Registers the task under its URL. The key is read from the member, because the parameter has
    // been moved from. Two live tasks with one URL would share an entry, so each test gives its
    // remote requests different URLs.
    explicit Held(std::string url) : Task(nullptr), url(std::move(url)) { live()[this->url] = this; }
    // Moves the URL from the live map to the deleted list, which records the order in which tasks
    // ended.
    ~Held() override {
        live().erase(url);
        deleted().push_back(url);
    }
    // A partial reply goes out before a final one, so setting both publishes the partial first and
    // finishes on a later step. The exchange clears it, so each partial is passed on once.
    int Step() override {
        ++steps;
        if (partial) return TaskContinue(this, std::exchange(partial, 0));
        // The step is counted before this test, so idleSteps = 3 waits on steps 1 to 3 and
        // finishes on step 4. Finishing that way leaves finishWith at 0, meaning there is no
        // reply.
        if (finishWith || (idleSteps > 0 && steps > idleSteps)) return TaskFinish(this, finishWith);
        return TaskWait(this, result);
    }

    // Maps each URL to its running task. An entry exists from construction to destruction, so its
    // presence tells whether a request has been started and not yet ended.
    static std::map<std::string, Held*>& live() {
        static std::map<std::string, Held*> tasks;
        return tasks;
    }
    static std::vector<std::string>& deleted() {
        static std::vector<std::string> urls;
        return urls;
    }

    std::string url;
    StoreId partial = 0;
    StoreId finishWith = 0;
    int idleSteps = 0;
    int steps = 0;
};

// Copied into each task the back end creates from then on; tasks already running keep their own
// value. SetUp puts it back to 0.
int g_idleSteps = 0;

// Leaves a task in the request and returns 0, so no reply is given at once and the request
// occupies a slot until the task finishes.
StoreId HoldingBackEnd(Crud* request) {
    auto* task = new Held(request->url);
    task->idleSteps = g_idleSteps;
    request->task = task;
    return 0;
}

// Names and reply ids in the order the callbacks ran. The tests compare whole vectors, so an extra
// or repeated call shows as well as a missing one.
struct Log {
    std::vector<std::pair<std::string, StoreId>> done, data;
    std::vector<std::string> released;
};

struct Context {
    std::string name;
    Log* log;
};

// Records the reply without opening it, so a test that wants it gone must read or close it. The
// context is not freed here, since the fixture owns it.
int Done(void* context, StoreId reply) {
    auto* c = static_cast<Context*>(context);
    c->log->done.emplace_back(c->name, reply);
    return 1;
}

int Data(void* context, StoreId partial) {
    auto* c = static_cast<Context*>(context);
    c->log->data.emplace_back(c->name, partial);
    return 1;
}

// Runs for a request that ends without calling Done, such as a prefetch or an aborted remote
// request.
void Release(void* context) {
    auto* c = static_cast<Context*>(context);
    c->log->released.push_back(c->name);
}

class Pump : public ::testing::Test {
protected:
    // The list of deleted tasks is static and survives from test to test, so it is emptied here.
    void SetUp() override {
        CrudSetNetworkBackEnd(HoldingBackEnd);
        CrudStartPump();
        g_idleSteps = 0;
        Held::deleted().clear();
    }
    // Gives every held task its own error page and lets the queue run empty. The back end is
    // removed only afterwards. A request still waiting for a slot would start a fresh held task
    // here that nobody finishes, so tests must start or abort such requests before they return.
    void TearDown() override {
        for (auto& [url, task] : Held::live()) task->finishWith = StoreErrorPage("test over");
        CrudRunAll();
        CrudSetNetworkBackEnd(nullptr);
        StoreFlush(nullptr);
    }

    // A remote request with a context of its own.
    Crud* Submit(const std::string& name, bool prefetch = false) {
        contexts.push_back(new Context{name, &log});
        Crud* r = prefetch ? CrudNewPrefetch(("http://h/" + name).c_str())
                           : CrudNewGet(("http://h/" + name).c_str(), nullptr);
        r->release = Release;
        if (prefetch)
            r->context = contexts.back();
        else
            CrudSubmit(r, Done, contexts.back());
        return r;
    }
    // Gives null both before the request has started and after it has ended.
    Held* Protocol(const std::string& name) {
        auto it = Held::live().find("http://h/" + name);
        return it == Held::live().end() ? nullptr : it->second;
    }

    Log log;
    std::vector<Context*> contexts;

public:
    // The contexts are deleted in the destructor and not in TearDown, since callbacks use them
    // while TearDown runs the queue empty.
    ~Pump() override {
        for (Context* c : contexts) delete c;
    }
};

}  // namespace

// All seven requests go to one host. The seventh stays queued without a task until the first ends,
// and it takes the slot in that same pass.
TEST_F(Pump, RunsSixRequestsAtMostAndStartsTheSeventhWhenOneEnds) {
    std::vector<Crud*> requests;
    for (int i = 1; i <= 7; ++i) requests.push_back(Submit(std::to_string(i)));
    TaskRunRound();
    EXPECT_EQ(CrudActiveCount(), 6);
    EXPECT_EQ(Held::live().size(), 6u);
    EXPECT_EQ(Protocol("7"), nullptr);
    EXPECT_EQ(CrudIsQueued(requests[6]), 1);

    StoreId reply = StoreOkPage("one");
    Protocol("1")->finishWith = reply;
    TaskRunRound();
    EXPECT_EQ(log.done, (std::vector<std::pair<std::string, StoreId>>{{"1", reply}}));
    EXPECT_NE(Protocol("7"), nullptr);
    EXPECT_EQ(CrudActiveCount(), 6);
    EXPECT_EQ(Held::deleted(), std::vector<std::string>{"http://h/1"});
    StoreClose(StoreOpen(reply, nullptr));
}

TEST_F(Pump, SixSlotsAPeerAndTwentyFourInAll) {
    // Takes a whole URL where Submit only takes a name, because here the host, port, scheme and
    // user matter.
    auto submitTo = [&](const std::string& url) {
        contexts.push_back(new Context{url, &log});
        Crud* r = CrudNewGet(url.c_str(), nullptr);
        r->release = Release;
        CrudSubmit(r, Done, contexts.back());
    };
    auto running = [](const std::string& url) { return Held::live().count(url) == 1; };
    for (int i = 1; i <= 7; ++i) submitTo("http://h/" + std::to_string(i));
    TaskRunRound();
    EXPECT_FALSE(running("http://h/7"));
    // Another peer starts beside them; the same one, however it is written, waits.
    struct Case {
        const char* url;
        bool starts;
    } cases[] = {
        {"http://other/x", true},
        {"http://h:8080/x", true},
        {"ftp://h/x", true},
        {"HTTP://H/upper", false},
        {"http://ann@h/user", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        submitTo(c.url);
        TaskRunRound();
        EXPECT_EQ(running(c.url), c.starts);
    }
    // Nine run; fifteen more on three peers make 24, and a new peer waits for the total.
    for (const char* host : {"a", "b", "c"})
        for (int i = 1; i <= (host[0] == 'c' ? 3 : 6); ++i)
            submitTo("http://" + std::string(host) + "/" + std::to_string(i));
    TaskRunRound();
    EXPECT_EQ(Held::live().size(), 24u);
    submitTo("http://last/x");
    TaskRunRound();
    EXPECT_FALSE(running("http://last/x"));
    ASSERT_TRUE(running("http://h/1"));
    Protocol("1")->finishWith = StoreErrorPage("one");
    // Two passes leave room for the task to end in one and for its successor to start in the next.
    TaskRunRound();
    TaskRunRound();
    // The slot h gave back: the total has room again, and h's own waiting
    // request took it first, as it stands first in the queue.
    EXPECT_TRUE(running("http://h/7"));
    EXPECT_FALSE(running("http://last/x"));
    // Requests for h still stand ahead in the queue, but h has six running again. The new peer
    // must be able to pass them once the total has room.
    for (const std::string url : {"http://a/1", "http://b/1"}) {
        ASSERT_TRUE(running(url));
        Held::live()[url]->finishWith = StoreErrorPage("end");
    }
    TaskRunRound();
    TaskRunRound();
    EXPECT_TRUE(running("http://last/x"));
    for (auto& [name, reply] : log.done) ReadReply(reply);
    // The held ones end with the fixture; those still waiting end aborted.
    for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next)
        if (!c->task) CrudAbort(c);
}

// Six remote requests fill the slots of their host, then each local kind is submitted alone and
// must answer within one pass.
TEST_F(Pump, RequestsThatOpenNoConnectionNeverWaitForASlot) {
    for (int i = 1; i <= 6; ++i) Submit(std::to_string(i));
    TaskRunRound();
    testsupport::TempFolder tmp;
    struct Case {
        const char* name;
        Crud* request;
    } cases[] = {
        {"a built-in page", CrudNewGet("kwx:/test", nullptr)},
        {"a local file", CrudNewGet(tmp.Write("page.html", "<P>here</P>").c_str(), nullptr)},
        {"the mail compose page", CrudNewGet("mailto:ann@example.test", nullptr)},
        {"no URL at all", CrudNewGet(nullptr, nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        contexts.push_back(new Context{c.name, &log});
        CrudSubmit(c.request, Done, contexts.back());
        TaskRunRound();
        // Guards the back() below against an empty log. From the second case on, the name
        // comparison is what shows that a request was held back.
        ASSERT_FALSE(log.done.empty()) << "held back while six requests ran";
        EXPECT_EQ(log.done.back().first, c.name);
        ReadReply(log.done.back().second);
    }
    EXPECT_EQ(CrudActiveCount(), 6);

    // A remote one still waits for a slot, and gets the first one free.
    Submit("7");
    TaskRunRound();
    EXPECT_EQ(Protocol("7"), nullptr);
    Protocol("1")->finishWith = StoreErrorPage("one");
    TaskRunRound();
    EXPECT_EQ(log.done.back().first, "1");
    EXPECT_NE(Protocol("7"), nullptr);
    ReadReply(log.done.back().second);
}

// Five requests leave one free slot. The prefetch is queued first, yet the slot goes to the
// submitted request, and the prefetch starts only when another one ends.
TEST_F(Pump, ServesPrefetchesOnlyWhenTheRunQueueLeavesRoom) {
    for (int i = 1; i <= 5; ++i) Submit(std::to_string(i));
    TaskRunRound();
    Submit("prefetched", true);
    Submit("submitted");
    TaskRunRound();
    EXPECT_NE(Protocol("submitted"), nullptr);
    EXPECT_EQ(Protocol("prefetched"), nullptr);

    Protocol("1")->finishWith = StoreErrorPage("one");
    TaskRunRound();
    EXPECT_NE(Protocol("prefetched"), nullptr);
    ReadReply(log.done.at(0).second);
}

TEST_F(Pump, ReleasesRepliesNobodyReceivesUnlessTheCacheKeepsThem) {
    Crud* failing = Submit("failing", true);
    Crud* cached = Submit("cached", true);
    // The key is taken while the request exists; by the time the cache is searched, the request
    // has ended.
    StoreCacheKey key = CrudCredentialKey(cached->credential);
    (void)failing;
    TaskRunRound();
    StoreId error = StoreErrorPage("not found");
    StoreId page = StoreOkPage("a page");
    Protocol("failing")->finishWith = error;
    Protocol("cached")->finishWith = page;
    TaskRunRound();
    // Nobody receives either reply. The error page is gone from the store, while the good page
    // stays, filed under its URL and credential key.
    EXPECT_EQ(StoreFindById(error), nullptr);
    EXPECT_EQ(StoreCacheFind("http://h/cached", key, false), page);
    // Sorted because the order in which the two prefetches end is not what is tested.
    std::sort(log.released.begin(), log.released.end());
    EXPECT_EQ(log.released, (std::vector<std::string>{"cached", "failing"}));
}

// Covers three moments for an abort: before the pump has seen a local request, while a remote one
// runs, and while another waits for a slot.
TEST_F(Pump, AnAbortedRequestEndsWithoutItsReplyWhetherItRanOrWaited) {
    for (int i = 1; i <= 6; ++i) Submit(std::to_string(i));
    Crud* waiting = Submit("waiting");
    contexts.push_back(new Context{"local", &log});
    // Aborted before the pump reaches it.
    CrudAbort(CrudSubmit(CrudNewGet("kwx:/test", nullptr), Done, contexts.back()));
    TaskRunRound();
    // The first request in the run queue is "1", the one whose task is given the partial reply.
    Crud* running = CrudFindById(CrudRunQueue()->id);
    ASSERT_NE(running, nullptr);
    StoreId partial = StoreErrorPage("partial");
    // Set before the abort, so that a partial reply is still pending when the request ends.
    Protocol("1")->partial = partial;
    CrudAbort(running);
    CrudAbort(waiting);
    TaskRunRound();  // the running one ends, its slot goes to the waiting ones
    EXPECT_EQ(Held::deleted(), std::vector<std::string>{"http://h/1"});
    EXPECT_FALSE(CrudIsQueued(running));
    EXPECT_EQ(StoreFindById(partial), nullptr) << "the partial reply of an aborted request stays behind";
    TaskRunRound();  // the waiting one was started, and now ends too
    EXPECT_EQ(Held::deleted(), (std::vector<std::string>{"http://h/1", "http://h/waiting"}));
    // Only the immediate answer of the aborted local request reaches its routine.
    ASSERT_EQ(log.done.size(), 1u);
    EXPECT_EQ(log.done[0].first, "local");
    EXPECT_EQ(log.released, (std::vector<std::string>{"1", "waiting"}));
    ReadReply(log.done[0].second);
}

// Follows one reply from its first part to its end. The data routine is called once for the
// partial, the done routine once for the finished reply, and a context that was handed to Done is
// not released as well.
TEST_F(Pump, PassesPartialRepliesOnInThePassesThatMadeProgressAndTheReplyOnce) {
    Crud* r = Submit("slow");
    // Set after submission, but before the first pass can run the request.
    r->data = Data;
    TaskRunRound();
    StoreWriter w;
    StoreWriterBegin(&w, 200, "text/plain");
    StoreWriterPuts(&w, "part");
    StoreId partial = StoreWriterFlush(&w);
    Protocol("slow")->partial = partial;
    TaskRunRound();
    TaskRunRound();  // no progress: no call
    EXPECT_EQ(log.data, (std::vector<std::pair<std::string, StoreId>>{{"slow", partial}}));
    StoreId done = StoreWriterFinish(&w);
    Protocol("slow")->finishWith = done;
    TaskRunRound();
    TaskRunRound();
    EXPECT_EQ(log.done, (std::vector<std::pair<std::string, StoreId>>{{"slow", done}}));
    EXPECT_TRUE(log.released.empty());
    EXPECT_EQ(ReadReply(done).body, "part");
}

namespace {
int g_sleeps = 0;
// Takes the place of the real sleep, so the test counts the pauses without spending the time.
void CountSleep(int maxMillis) {
    EXPECT_LE(maxMillis, CRUD_WAIT_MILLIS);
    ++g_sleeps;
}
}  // namespace

TEST_F(Pump, WaitsRunPassesUntilTheirRequestsLeaveTheQueueAndSleepBetweenIdleOnes) {
    CrudWaitHook previous = CrudSetWaitHook(CountSleep);
    g_sleeps = 0;
    // Three waiting steps give three sleeps. The fourth step finishes and needs none.
    g_idleSteps = 3;
    Crud* r = Submit("three idle steps");
    EXPECT_EQ(CrudWait(r), 1);
    EXPECT_EQ(g_sleeps, 3);
    EXPECT_EQ(log.released, std::vector<std::string>{"three idle steps"});

    // A request that has left the queue needs no pass at all.
    g_sleeps = 0;
    // Belongs to no request, so its step count tells how many passes ran. It is constructed
    // directly and keeps idleSteps at 0, so it would never finish and the test deletes it.
    Held* bystander = new Held("bystander");
    EXPECT_EQ(CrudWait(r), 1);
    EXPECT_EQ(bystander->steps, 0);
    // An empty queue still gets one pass.
    CrudRunAll();
    EXPECT_EQ(bystander->steps, 1);
    EXPECT_EQ(g_sleeps, 0);
    delete bystander;

    Submit("a");
    Submit("b");
    CrudRunAll();
    EXPECT_EQ(CrudRunQueue()->kind, CRUD_SENTINEL);
    EXPECT_EQ(log.released.size(), 3u);
    // Restored here because TearDown runs the queue again.
    CrudSetWaitHook(previous);
}

// A task that waits from inside its own step would block the very pass that has to finish the
// request. Both calls must return instead, CrudWait with 0, and each shows one message box.
TEST_F(Pump, AWaitInsideAPassRefusesInsteadOfHanging) {
    kittest::BoxRecorder boxes;
    Crud* r = Submit("1");
    // Starts at a value CrudWait is not expected to return, so a step that never ran would be
    // noticed.
    int answer = -1;
    struct Waiter : Task {
        Waiter(Crud* r, int* answer) : Task(nullptr), r(r), answer(answer) {}
        int Step() override {
            *answer = CrudWait(r);
            CrudRunAll();
            return TaskFinish(this, 0);
        }
        Crud* r;
        int* answer;
    };
    new Waiter(r, &answer);
    TaskRunRound();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

// Uses the real network back end. Each silent server has a port of its own and so counts as a
// separate peer.
TEST(RequestPump, SilentServersHoldBackNeitherALocalRequestNorAnotherServerAndFailAfterTwoMinutes) {
    testsupport::NetworkPrefs prefs;
    kittest::App app;
    testsupport::TempFolder tmp;
    std::vector<std::unique_ptr<testsupport::ScriptedServer>> silent;
    // Sized before the loop, because each request keeps the address of its element; growing the
    // vector later could move them. A 0 means no reply yet.
    std::vector<StoreId> replies(CRUD_MAX_ACTIVE);
    for (int i = 0; i < CRUD_MAX_ACTIVE; ++i) {
        testsupport::ScriptedConversation talk;
        talk.turns.push_back({testsupport::ScriptedWait::HttpRequest, "", false, nullptr});
        talk.end = testsupport::ScriptedEnd::Silent;
        silent.push_back(std::make_unique<testsupport::ScriptedServer>(0, std::vector{talk}));
        CrudSubmit(CrudNewGet(silent.back()->Url("/").c_str(), nullptr), testsupport::KeepReplyId, &replies[i]);
    }
    testsupport::ScriptedServer answering("HTTP/1.0 200 OK\r\n\r\nat last");
    StoreId last = 0;
    CrudSubmit(CrudNewGet(answering.Url("/").c_str(), nullptr), testsupport::KeepReplyId, &last);
    CrudStartPump();
    // Waits until each silent server has read a complete request, recognized by its blank line.
    // Only then are all those connections known to be waiting for an answer.
    ASSERT_TRUE(testsupport::PassUntil([&] {
        for (auto& server : silent)
            if (server->LastRequest().find("\r\n\r\n") == std::string::npos) return false;
        return true;
    }));

    // While every slot is held, a local file and a built-in page still come at once.
    for (const std::string& url : {tmp.Write("page.html", "<P>here</P>"), std::string("kwx:/test")}) {
        StoreId local = 0;
        // One pass must be enough, however many connections are still waiting.
        CrudSubmit(CrudNewGet(url.c_str(), nullptr), testsupport::KeepReplyId, &local);
        TaskRunRound();
        EXPECT_EQ(testsupport::ReadReply(local).status, 200) << url;
    }
    // Nor does another server wait for them.
    ASSERT_TRUE(testsupport::PassUntil([&] { return last != 0; }));
    EXPECT_EQ(testsupport::ReadReply(last).body, "at last");
    for (StoreId reply : replies) EXPECT_EQ(reply, 0);

    // Moves the application's clock forward by the whole idle limit, so the test does not sit
    // through it.
    app.advance(CONN_IDLE_MILLIS);
    ASSERT_TRUE(testsupport::PassUntil([&] {
        return std::all_of(replies.begin(), replies.end(), [](StoreId r) { return r != 0; });
    }));
    for (StoreId reply : replies) {
        testsupport::Reply r = testsupport::ReadReply(reply);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, testsupport::StatusPageText(CONN_STALLED_TEXT));
    }
}
