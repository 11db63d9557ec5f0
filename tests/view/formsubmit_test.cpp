/*
 * Drives whole form submissions, from typed keys and clicks to the bytes that reach a scripted
 * server. The page is opened under the server's own address, so relative actions lead back to it.
 * A click on Send, a hit on an image or Enter only queues a request; Received then runs the queue
 * to its end and returns the last request that arrived. It must therefore come after the user's
 * actions and before the checks on what was sent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/ctl.h"
#include "kit/list.h"
#include "kit/test_driver.h"
#include "kit/textedit.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/sock.h"
#include "tests/support/netprefs.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "tests/view/formpage.h"
#include "view/services.h"

using testsupport::ScriptedServer;
using testsupport::ViewPage;

namespace {

// The same answer whatever is asked; the tests look at the request and not at the page that comes
// back.
const char REPLY[] = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<P>Thanks";

// Every kind of field, each filled by the user below.
const char FIELDS[] =
    "<P><INPUT NAME=text VALUE=\"a b\"> <INPUT TYPE=password NAME=pw> <INPUT TYPE=checkbox NAME=yes CHECKED> "
    "<INPUT TYPE=checkbox NAME=no> <INPUT TYPE=checkbox NAME=ticked VALUE=t> <INPUT TYPE=radio NAME=r VALUE=1 "
    "CHECKED> <INPUT TYPE=radio NAME=r VALUE=2> <SELECT NAME=s MULTIPLE><OPTION VALUE=v1>one<OPTION>two"
    "<OPTION>three</SELECT> <TEXTAREA NAME=area></TEXTAREA> <INPUT TYPE=hidden NAME=h VALUE=\"x&y\"> "
    "<INPUT TYPE=submit VALUE=Send></FORM>";
// What FillAndSend must produce from FIELDS. A blank becomes +, while =, & and the line break
// become %3D, %26 and %0A, and a star stays as it is. The box "no" and the nameless button are
// absent, and row three, lacking a VALUE, sends its text.
const char ENCODED[] = "text=a+b+c&pw=s%3Dcr*t&yes=on&ticked=t&r=2&s=v1&s=three&area=one%0Atwo&h=x%26y";

// Members are destroyed in reverse order, so the server goes first and the preferences are put
// back only after the harness has ended.
class FormSubmissions : public ::testing::Test {
protected:
    testsupport::NetworkPrefs prefs;
    testsupport::ViewHarness harness;
    ScriptedServer server{REPLY};

    ViewPage& Page(const std::string& html) {
        ViewPage& page = harness.Open(html, server.Url("/dir/page.html").c_str());
        formtest::MakeObjects(page);
        return page;
    }
    WINDOW Field(ViewPage& page, const char* name) { return formtest::Named(page.view(), name)->control; }

    // What the user does to every field of FIELDS, then the click on Send.
    void FillAndSend(ViewPage& page) {
        PageView* view = page.view();
        // Typing adds to the tag's value: "a b" and " c" make "a b c".
        kittest::type_text(Field(page, "text"), " c");
        kittest::type_text(Field(page, "pw"), "s=cr*t");
        kittest::click(Field(page, "ticked"));
        kittest::click(formtest::ObjectOf(view, OBJ_RADIO, 1)->control);
        kittest::pick_row(Field(page, "s"), 0);
        kittest::pick_row(Field(page, "s"), 2);
        WINDOW area = Field(page, "area");
        kittest::focus(area);
        // K_ENTER starts a new paragraph in the area, which is the %0A between one and two in the
        // encoded text.
        for (int ch : {int('o'), int('n'), int('e'), K_ENTER, int('t'), int('w'), int('o')}) kittest::send(area, kittest::char_event(ch));
        kittest::click(formtest::ObjectOf(view, OBJ_SUBMIT)->control);
    }
    // The request the server received, from its first line.
    std::string Received() {
        // Nothing has been sent until the queue runs. With no request received the result is
        // empty, so the comparisons fail without reading past the vector.
        CrudRunAll();
        std::vector<std::string> requests = server.Requests();
        return requests.empty() ? std::string() : requests.back();
    }
};

std::string FirstLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

std::string Body(const std::string& request) {
    size_t end = request.find("\r\n\r\n");
    // Skips the four characters of the blank line that ends the headers.
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

bool HasHeader(const std::string& request, const std::string& header) {
    // The line break on both sides makes it match a whole header line, so "Content-Length: 1" is
    // not found in "Content-Length: 10". The last header matches too, since its line break comes
    // before the blank line.
    return request.find("\r\n" + header + "\r\n") != std::string::npos;
}

}  // namespace

TEST_F(FormSubmissions, AGetFormSendsItsFieldsAsTheQuery) {
    testsupport::TempFolder tmp;
    SockSetTraceFolder(tmp.Path("trace").c_str());
    // Tracing must be on before the request runs, since the trace file is written from the traffic
    // itself.
    SockSetTrace(true);
    ViewPage& page = Page(std::string("<FORM ACTION=\"form.cgi#part\">") + FIELDS);
    FillAndSend(page);
    // Looked at between the click and the run, while the request still waits at the head of the
    // queue. The sentinel there would mean an empty queue.
    Crud* request = CrudRunQueue();
    ASSERT_NE(request->kind, CRUD_SENTINEL);
    EXPECT_TRUE(request->flags & CRUD_SECRET_FORM) << "a form with a password field is marked";
    std::string sent = Received();
    SockSetTrace(false);
    SockSetTraceFolder(nullptr);
    // The fragment #part of the ACTION is not sent.
    EXPECT_EQ(FirstLine(sent), std::string("GET /dir/form.cgi?") + ENCODED + " HTTP/1.0");
    EXPECT_EQ(Body(sent), "");
    EXPECT_FALSE(HasHeader(sent, "Content-Type: application/x-www-form-urlencoded"));
    EXPECT_TRUE(HasHeader(sent, "Referer: " + server.Url("/dir/page.html"))) << sent;
    // The password goes to the server, never into the trace.
    std::string traced;
    for (const auto& file : std::filesystem::directory_iterator(tmp.Path("trace")))
        if (file.path().extension() == ".rq") traced = tmp.Read("trace/" + file.path().filename().string());
    EXPECT_EQ(FirstLine(traced), "GET /dir/form.cgi?******** HTTP/1.0");
    EXPECT_EQ(traced.find("s%3Dcr"), std::string::npos);
}

TEST_F(FormSubmissions, APostFormSendsItsFieldsAsTheBody) {
    ViewPage& page = Page(std::string("<FORM METHOD=POST ACTION=\"/cgi/post\">") + FIELDS);
    FillAndSend(page);
    std::string sent = Received();
    EXPECT_EQ(FirstLine(sent), "POST /cgi/post HTTP/1.0");
    EXPECT_TRUE(HasHeader(sent, "Content-Type: application/x-www-form-urlencoded")) << sent;
    EXPECT_TRUE(HasHeader(sent, "Content-Length: " + std::to_string(std::string(ENCODED).size()))) << sent;
    EXPECT_EQ(Body(sent), ENCODED);
}

TEST_F(FormSubmissions, AFormWithoutActionGoesToThePageItself) {
    ViewPage& page = Page("<FORM><P><INPUT NAME=q> <INPUT TYPE=submit></FORM>");
    kittest::type_text(Field(page, "q"), "x");
    kittest::click(formtest::ObjectOf(page.view(), OBJ_SUBMIT)->control);
    EXPECT_EQ(FirstLine(Received()), "GET /dir/page.html?q=x HTTP/1.0");
    EXPECT_EQ(page.view()->formIndex, -1);
}

TEST_F(FormSubmissions, AClickOnAnImageInputSendsWhereItHit) {
    ViewPage& page = Page("<FORM ACTION=map.cgi><P><INPUT NAME=q VALUE=v> <INPUT TYPE=image NAME=spot SRC=m.gif></FORM>");
    EmbeddedObj* spot = formtest::ObjectOf(page.view(), OBJ_IMAGE_INPUT);
    // PNT takes the vertical coordinate first. The picture starts 4 pixels inside the object, so 4
    // + 6 across and 4 + 11 down must arrive as 6 and 11.
    PNT at{short(spot->y + 4 + 11), short(spot->x + 4 + 6)};
    kittest::mouse(page.drawing(), E_MOUSE_DOWN, at);
    kittest::mouse(page.drawing(), E_MOUSE_UP, at);
    std::string sent = Received();
    EXPECT_EQ(FirstLine(sent), "GET /dir/map.cgi?q=v&spot.x=6&spot.y=11 HTTP/1.0");
    // The press and the release together make one request; nothing more may be waiting.
    EXPECT_FALSE(CrudRunQueue()->kind != CRUD_SENTINEL);
}

TEST_F(FormSubmissions, EnterInAOneFieldFormSendsItsEntry) {
    ViewPage& page = Page("<FORM ACTION=search><P>Find: <INPUT NAME=isindex></FORM>");
    kittest::type_text(Field(page, "isindex"), "two words");
    kittest::press_key(NULL_WIN, Qt::Key_Return, Qt::NoModifier, "\r");
    // Handles what the key press left pending, so that the request is queued before Received runs
    // the queue.
    harness.app().run_pending();
    std::string sent = Received();
    // The lone isindex entry has no name, so the query is the encoded text alone, without
    // "isindex=".
    EXPECT_EQ(FirstLine(sent), "GET /dir/search?two+words HTTP/1.0");
    EXPECT_FALSE(HasHeader(sent, "Content-Type: application/x-www-form-urlencoded"));
}
