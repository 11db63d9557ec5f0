/*
 * Checks how requests are made, queued, found by id, aborted and turned into replies. A request
 * comes from one of the CrudNew functions; creating it does not put it in the run queue, which
 * CrudSubmit does. The test then either frees it or hands it to RunRequest and inspects the
 * finished reply. The queues, the hotlist hook and the credentials outlive a single test, so a
 * test that changes them clears them again before it ends. Table-driven tests build their requests
 * up front and adjust a few of them by index before the loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/form.h"
#include "lib/respages.h"
#include "tests/support/replies.h"

using testsupport::ReadReply;
using testsupport::Reply;
using testsupport::RunRequest;
using testsupport::StatusPageText;

namespace {

// The list ends at a node of kind CRUD_SENTINEL, not at a null pointer, so an empty list gives no
// URLs. A request made from a form has a null URL, which a std::string cannot be built from; it
// shows as "<null>".
std::vector<std::string> Urls(Crud* first) {
    std::vector<std::string> urls;
    for (Crud* c = first; c->kind != CRUD_SENTINEL; c = c->next) urls.push_back(c->url ? c->url : "<null>");
    return urls;
}

// Takes the function that returns the head, not the head itself, because every CrudFree changes
// which request comes first.
void FreeAll(Crud* (*list)()) {
    while (list()->kind != CRUD_SENTINEL) CrudFree(list());
}

StoreId HotlistPage() { return StoreOkPage("the hot list"); }

// The number in the test form's action.
int FormNumber(const std::string& page) {
    // The prefix is 12 characters long, so the number starts at +12, and stoi stops at the quote
    // that closes the attribute. A page without the prefix gives -1.
    size_t at = page.find("kwx:/foobar/");
    return at == std::string::npos ? -1 : std::stoi(page.substr(at + 12));
}

}  // namespace

// Prefetches made one after another keep their order, yet go in front of links left from an
// earlier page: S, then P, Q, R must read P, Q, R, S.
TEST(Prefetches, KeepTheirOrderAndGoAheadOfOlderPagesThatStillWait) {
    struct Case {
        const char* what;
        std::vector<const char*> older;
        bool freeCursor;
        std::vector<std::string> expected;
    } cases[] = {
        {"an empty list", {}, false, {"P", "Q", "R"}},
        {"an older link waits", {"S"}, false, {"P", "Q", "R", "S"}},
        {"the link the cursor stands on is freed", {"S"}, true, {"P", "Q", "R"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* url : c.older) CrudNewPrefetch(url);
        // A null URL makes no request, but it separates the old links from the new ones. Without
        // this call S would be just the first link of the same series as P.
        EXPECT_EQ(CrudNewPrefetch(nullptr), nullptr);
        // Frees S, the request the next insertion would otherwise be placed relative to, so the
        // queue must cope with its position marker disappearing.
        if (c.freeCursor) CrudFree(CrudPrefetchQueue());
        for (const char* url : {"P", "Q", "R"}) CrudNewPrefetch(url);
        EXPECT_EQ(Urls(CrudPrefetchQueue()), c.expected);
        // Prefetches have a queue of their own and must not show up among submitted requests.
        EXPECT_EQ(Urls(CrudRunQueue()), std::vector<std::string>{});
        FreeAll(CrudPrefetchQueue);
    }
}

// Creates a, b, c but submits c and then a, so that creation order, which the ids follow, can be
// told from submission order, which the queue follows. The request b is never submitted and is
// still found by its id.
TEST(Requests, JoinTheRunQueueInSubmissionOrderAndAreFoundByTheirIds) {
    Crud* a = CrudNewGet("http://h/a", nullptr);
    Crud* b = CrudNewDelete("http://h/b");
    Crud* c = CrudNewMkdir("http://h/c");
    EXPECT_EQ(CrudRunQueue()->kind, CRUD_SENTINEL);
    CrudSubmit(c, nullptr, nullptr);
    CrudSubmit(a, nullptr, nullptr);
    EXPECT_EQ(Urls(CrudRunQueue()), (std::vector<std::string>{"http://h/c", "http://h/a"}));
    EXPECT_EQ(CrudFindById(b->id), b);
    EXPECT_LT(a->id, b->id);
    EXPECT_LT(b->id, c->id);
    // The id is copied first, since the request cannot be read once it is freed.
    CrudId gone = a->id;
    CrudFree(a);
    EXPECT_EQ(CrudFindById(gone), nullptr);
    CrudFree(b);
    CrudFree(c);
}

TEST(Requests, AnAbortSaysSoInTheStatusTextCutToItsField) {
    // The URL is 409 characters, 417 with "aborted " in front. The expected text is cut to
    // CRUD_STATUS_SIZE - 1, which leaves room for the terminating null.
    std::string longUrl = "http://h/" + std::string(400, 'x');
    Crud* r = CrudNewGet(longUrl.c_str(), nullptr);
    EXPECT_EQ(CrudAbort(r), 1);
    EXPECT_EQ(CrudAbort(nullptr), 0);
    EXPECT_TRUE(r->flags & CRUD_ABORTED);
    EXPECT_EQ(std::string(r->status), ("aborted " + longUrl).substr(0, CRUD_STATUS_SIZE - 1));
    CrudFree(r);
}

// Runs one request for each kind of address and compares the status and, where given, the whole
// page. The forms are made before the table because its requests point to them.
TEST(Dispatch, AnswersByTheFormOfTheUrl) {
    NameValueList* compose = FormNew("", "mailto:ann@example.org", 0);
    FormAdd(compose, "subject", "hi");
    NameValueList* noUrl = FormNew("", nullptr, 0);
    NameValueList* popForm = FormNew("", "pop:ann", 0);
    struct Case {
        const char* what;
        Crud* request;
        bool hotlist;
        int status;
        std::string body;  // empty: only the status is checked
    } cases[] = {
        {"no URL at all", CrudNewGet(nullptr, noUrl), false, 500, StatusPageText("null URL")},
        {"the hot list", CrudNewGet("kwx://hotlist", nullptr), true, 200, StatusPageText("the hot list")},
        {"the hot list is named exactly", CrudNewGet("KWX://hotlist", nullptr), true, 200, ""},
        {"an internal store", CrudNewUpdate("kwx:/foobar/1", nullptr, 0), false, 500,
         StatusPageText("illegal internal operation")},
        {"a HEAD of a mail address", CrudNewGet("mailto:ann@example.org", nullptr), false, 500,
         StatusPageText("error in mailto")},
        {"a delete of a mail address", CrudNewDelete("mailto:ann@example.org"), false, 500,
         StatusPageText("error in mailto")},
        {"mail stored without its own address", CrudNewUpdate(nullptr, nullptr, 0), false, 500,
         StatusPageText("usage: mailto:user@host")},
        {"a mailbox without a user", CrudNewGet(nullptr, popForm), false, 500,
         StatusPageText("use as pop:user@host")},
        {"a network name, to a port where nothing listens", CrudNewGet("http://127.0.0.1:9/x", nullptr), false,
         500, StatusPageText("couldn't find server")},
        {"a local name", CrudNewDelete("/nonexistent-pelicarte-test/x"), false, 403, ""},
        {"a file of another host", CrudNewGet("file://elsewhere/etc/passwd", nullptr), false, 500,
         StatusPageText("Cannot open a file of another host: file://elsewhere/etc/passwd")},
    };
    // These indexes follow the order of the table: 4 is the HEAD and 6 the mail stored without an
    // address. Inserting a case above them means changing the numbers.
    cases[4].request->flags |= CRUD_HEAD_ONLY;
    cases[6].request->form = compose;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in every round, so a hook from an earlier case cannot answer a later one.
        CrudSetHotlistHook(c.hotlist ? HotlistPage : nullptr);
        Reply reply = RunRequest(c.request);
        EXPECT_EQ(reply.status, c.status);
        if (!c.body.empty()) {
            EXPECT_EQ(reply.body, c.body);
        }
    }
    CrudSetHotlistHook(nullptr);
    // The forms are freed only now, after every request that reads them has run.
    FormFree(compose);
    FormFree(noUrl);
    FormFree(popForm);
}

TEST(Dispatch, TheTestFormCountsItsActionsAndEchoesWhatWasTypedAsText) {
    // With no hotlist hook set, this address answers with the test form, whose number the second
    // request is compared against.
    Reply first = RunRequest(CrudNewGet("kwx://hotlist", nullptr));
    NameValueList* typed = FormNew("", "kwx:/foobar/0", 0);
    FormAdd(typed, "foobar", "<B>bold</B> & \"quoted\"");
    Crud* submit = CrudNewGet(nullptr, typed);
    // The address of a form submission stays in the form; the request's own URL is null.
    EXPECT_EQ(submit->url, nullptr);
    Reply second = RunRequest(submit);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.type, "text/html");
    // Compares the two numbers with each other, since other requests in the same process may have
    // moved the counter. If neither page held the form both would be -1, and the check would still
    // fail.
    EXPECT_EQ(FormNumber(second.body), FormNumber(first.body) + 1);
    std::string tail = "<INPUT NAME=\"foobar\"><INPUT TYPE=\"submit\" VALUE=\"tryme\"></FORM>";
    EXPECT_EQ(first.body,
              "<FORM ACTION=\"kwx:/foobar/" + std::to_string(FormNumber(first.body)) + "\">" + tail);
    EXPECT_EQ(second.body, "<FORM ACTION=\"kwx:/foobar/" + std::to_string(FormNumber(second.body)) +
                               "\">you had typed: &lt;B&gt;bold&lt;/B&gt; &amp; &quot;quoted&quot;<BR>" + tail);
    FormFree(typed);
}

// The address holds a quote and a tag and appears twice in the page, inside an attribute and as
// plain text. Both places must escape it, or the quote would end the ACTION attribute early.
TEST(Dispatch, TheComposePageShowsItsAddressAsText) {
    Reply page = RunRequest(CrudNewGet("mailto:ann\"><B>@example.org", nullptr));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body,
              "<H1>mailto: service</H1><FORM ACTION=\"mailto:ann&quot;&gt;&lt;B&gt;@example.org\">"
              "Press <INPUT TYPE=\"submit\" VALUE=\"send\"> when you have finished composing your message.<HR>"
              "<B>To:</B> <CODE>ann&quot;&gt;&lt;B&gt;@example.org</CODE><BR>"
              "<B>Subject:</B> <INPUT NAME=\"subject\" SIZE=40><HR><INPUT NAME=\"body\" SIZE=60,20></FORM>");
}

// The credential was stored for form.html, and the action is another name in the same directory.
// It has to be found through the form's address, as the request has no URL of its own.
TEST(Dispatch, AFormSubmissionTakesTheCredentialOfItsActionUrl) {
    Credential* c = CrudAddCredential("http://host/dir/form.html", CrudNewCredential("Basic", "x"));
    NameValueList* form = FormNew("", "http://host/dir/action", 0);
    Crud* r = CrudNewGet(nullptr, form);
    EXPECT_EQ(r->credential, c);
    EXPECT_STREQ(CrudTarget(r), "http://host/dir/action");
    // The request goes first, because it still points to the credential that the last call frees.
    CrudFree(r);
    FormFree(form);
    CrudFreeCredentials();
}

// Only asks the question and runs nothing, so the hosts need not exist. One mail address gives
// different answers: a submitted form or a stored document connects, while a plain GET, a HEAD or
// a delete does not.
TEST(Dispatch, OnlyRequestsThatGoToTheNetworkOpenAConnection) {
    NameValueList* compose = FormNew("", "mailto:ann@example.org", 0);
    struct Case {
        const char* what;
        Crud* request;
        bool opens;
    } cases[] = {
        {"a web page", CrudNewGet("http://h/x", nullptr), true},
        {"an FTP file", CrudNewGet("ftp://h/x", nullptr), true},
        {"a mailbox", CrudNewGet("pop:ann@h", nullptr), true},
        {"a submitted compose form", CrudNewGet(nullptr, compose), true},
        {"a document mailed", CrudNewUpdate("mailto:ann@example.org", nullptr, 0), true},
        {"the compose page", CrudNewGet("mailto:ann@example.org", nullptr), false},
        {"a HEAD of a mail address", CrudNewGet("mailto:ann@example.org", nullptr), false},
        {"a delete of a mail address", CrudNewDelete("MAILTO:ann@example.org"), false},
        {"a built-in page", CrudNewGet("KWX://hotlist", nullptr), false},
        {"a local file", CrudNewGet("/home/ann/page.html", nullptr), false},
        {"no URL at all", CrudNewGet(nullptr, nullptr), false},
    };
    // Index 6 is the HEAD case; without the flag it would repeat the compose page case above it.
    cases[6].request->flags |= CRUD_HEAD_ONLY;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CrudOpensConnection(c.request), c.opens);
        CrudFree(c.request);
    }
    FormFree(compose);
}
