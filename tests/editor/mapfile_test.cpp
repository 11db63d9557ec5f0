/*
 * Checks how image map text becomes regions in a MapEdState and how that state goes back to text,
 * files and servers. The first tests feed strings to MapEdReadText and compare the region list and
 * flags; the later ones load, save and copy through local folders, an nginx server or scripted
 * replies. The fixture owns the app, whose message boxes the tests read to tell a warning from an
 * error. Background copies are only queued by their call, so a test must run the request queue
 * before it looks at what was stored.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/credential.h"
#include "lib/crudtask.h"
#include "sitebox/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/nginx.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/tempfolder.h"

namespace {

// Lets unique_ptr release a state through MapEdFree, so a failed ASSERT that leaves the test early
// still frees it.
struct StateFree {
    void operator()(MapEdState* state) const { MapEdFree(state); }
};
using StatePtr = std::unique_ptr<MapEdState, StateFree>;

// A width and height of 0 stand for a map whose image size is not known; coordinates are then not
// cut to an image.
StatePtr NewState(int32_t width = 0, int32_t height = 0) {
    StatePtr state(MapEdNewState());
    state->imageWidth = width;
    state->imageHeight = height;
    return state;
}

// Prints the fields in the order top, left, bottom, right, while map text gives x before y. So
// "1,2 3,4" in a map shows up here as {2,1,4,3}. rects and urls are parallel arrays, matched by
// index.
std::string Regions(const MapEdState* state) {
    std::string out;
    for (size_t i = 0; i < state->rects.size(); ++i) {
        const MapRect& r = state->rects[i];
        out += "{" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
               std::to_string(r.right) + "} " + state->urls[i] + "\n";
    }
    return out;
}

// Binary mode keeps line ends as they were stored. A file that can't be opened gives an empty
// string, so tests that expect no file check the stream itself.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class MapFile : public ::testing::Test {
protected:
    // Requests a test left behind are aborted first, then the queue is run so that they can
    // finish. This body runs before the members are destroyed, so the app still exists meanwhile.
    // The walk reads c->next after the abort, which relies on CrudAbort leaving the request
    // linked.
    ~MapFile() override {
        for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next) CrudAbort(c);
        CrudRunAll();
        SiteboxFreeAll();
    }
    // Runs the requests of the background copies to their end.
    void RunRequests() { CrudRunAll(); }
    // Declared before app, so it is built first and destroyed last.
    edittest::Resources resources;
    kittest::App app;
};

const char kExample[] = ";Image=map.gif\nrect a.htm 0,0 99,49\npoint b.htm 10,60\ndefault index.htm\n";

}  // namespace

TEST_F(MapFile, TheExampleReadsBackAndIsWrittenAsItStood) {
    StatePtr state = NewState();
    MapEdReadText(state.get(), kExample);
    // The point 10,60 is held as a rectangle whose two corners coincide: top and bottom 60, left
    // and right 10.
    EXPECT_EQ(Regions(state.get()), "{0,0,49,99} a.htm\n{60,10,60,10} b.htm\n");
    EXPECT_EQ(state->defaultUrl, "index.htm");
    EXPECT_FALSE(state->flags & MAP_UNSUPPORTED);
    EXPECT_TRUE(state->flags & MAP_DONE);
    // Outside a Sitebox the image line is the editor's own business.
    EXPECT_EQ(state->imageUrl, "");
    EXPECT_EQ(MapEdMapText(state.get()), "rect a.htm 0,0 99,49\npoint b.htm 10,60\ndefault index.htm\n");
}

// A line that isn't understood adds no region and sets MAP_UNSUPPORTED, but reading goes on to the
// next one. Text after the first empty line is not looked at, so it can't set the flag either.
TEST_F(MapFile, LinesAreReadUpToTheFirstEmptyOneAndOnlyKnownFormsCount) {
    struct Case {
        const char* text;
        const char* regions;
        bool unsupported;
    };
    // The two strings are named locals because the table keeps pointers into them.
    const std::string longLine = "rect " + std::string(5000, 'u') + " 1,1 2,2\n";
    // The explicit length carries the string past its NUL. The table holds a C string, which ends
    // there, so the second line arrives as "rect b" with no coordinates and counts as unsupported.
    const std::string withNul = std::string("rect a.htm 1,1 2,2\nrect b\0.htm 1,1 3,3\n", 38);
    // Keywords must be in lower case, a line of blanks and tabs counts as empty, and blanks may
    // surround numbers and precede a CR. The two huge numbers are 2^32 and 2^40: cut to 32 bits
    // both would become 0 and pass as good coordinates, so the reader has to notice the overflow.
    const Case cases[] = {
        {"rect a.htm 1,2 3,4\n\nrect b.htm 5,6 7,8\n", "{2,1,4,3} a.htm\n", false},
        {"rect a.htm 1,2 3,4\n   \t\nrect b.htm 5,6 7,8\n", "{2,1,4,3} a.htm\n", false},
        {"RECT a.htm 1,2 3,4\n", "", true},
        {"Point a.htm 1,2\n", "", true},
        {"rect a.htm 1,2\n", "", true},
        {"rect a.htm 1,2 3,x\n", "", true},
        {"circle a.htm 1,2 3\n", "", true},
        {"rect\ta.htm  1, 2\t3,4   \r\n", "{2,1,4,3} a.htm\n", false},
        {"rect a.htm 1,2 4294967296,4\n", "", true},
        {"rect a.htm 1,2 1099511627776,4\n", "", true},
        {longLine.c_str(), "", true},
        {withNul.c_str(), "{1,1,2,2} a.htm\n", true},
    };
    for (const Case& c : cases) {
        StatePtr state = NewState();
        MapEdReadText(state.get(), c.text);
        EXPECT_EQ(Regions(state.get()), c.regions) << c.text;
        EXPECT_EQ((state->flags & MAP_UNSUPPORTED) != 0, c.unsupported) << c.text;
    }
}

TEST_F(MapFile, CoordinatesAreLimitedToTheImageAndOrdered) {
    StatePtr state = NewState(100, 50);
    MapEdReadText(state.get(), "rect a.htm -5,-5 99999,99999\nrect b.htm 40,30 10,20\npoint c.htm 150,-1\n");
    // In an image of 100 by 50 the largest x is 99 and the largest y is 49. The corners of b.htm
    // are sorted on each axis, giving left 10, right 40, top 20, bottom 30; the point 150,-1 lands
    // on x 99, y 0.
    EXPECT_EQ(Regions(state.get()), "{0,0,49,99} a.htm\n{20,10,30,40} b.htm\n{0,99,0,99} c.htm\n");
    // Without its image a map keeps what a coordinate can hold.
    StatePtr copy = NewState();
    MapEdReadText(copy.get(), "rect a.htm -5,2 99999,3\n");
    // Negative values still become 0, and 99999 stops at 32767, the largest signed 16-bit number.
    EXPECT_EQ(Regions(copy.get()), "{2,0,3,32767} a.htm\n");
}

TEST_F(MapFile, ASiteboxMapNamesItsImageInAnyCase) {
    StatePtr state = NewState();
    // Must be set before the text is read, since the reader keeps the image line only for a map of
    // a Sitebox. The line is matched in any case but written back as ";Image=".
    state->siteboxId = 7;
    MapEdReadText(state.get(), ";image=pics/logo.gif\nrect a.htm 1,1 2,2\n");
    EXPECT_EQ(state->imageUrl, "pics/logo.gif");
    EXPECT_EQ(MapEdMapText(state.get()), ";Image=pics/logo.gif\nrect a.htm 1,1 2,2\n");
}

TEST_F(MapFile, TheEleventhRegionGrowsBothArraysByTen) {
    StatePtr state = NewState();
    std::string text;
    for (int i = 0; i < 10; ++i) text += "point p" + std::to_string(i) + ".htm " + std::to_string(i) + ",1\n";
    // Ten regions fill the first capacity exactly, so the arrays have not grown yet.
    MapEdReadText(state.get(), text);
    EXPECT_EQ(state->capacity, 10);
    // A second read adds to the regions already there, which makes this the eleventh.
    MapEdReadText(state.get(), "point last.htm 3,3\n");
    EXPECT_EQ(MapEdRegionCount(state.get()), 11);
    EXPECT_EQ(state->capacity, 20);
    EXPECT_EQ(state->urls.back(), "last.htm");
}

TEST_F(MapFile, AnEmptyDefaultIsNotWritten) {
    StatePtr state = NewState();
    // MapRect takes top, left, bottom, right, so {1, 2, 3, 4} is written with x first, as "2,1
    // 4,3".
    MapEdAppendRegion(state.get(), MapRect{1, 2, 3, 4}, "a.htm");
    state->defaultUrl = "";
    EXPECT_EQ(MapEdMapText(state.get()), "rect a.htm 2,1 4,3\n");
}

TEST_F(MapFile, LoadingAnswersWhetherAnythingWasReadAndWarnsOfSkippedLines) {
    testsupport::TempFolder folder;
    // Long enough that the path passes 80 characters, where the warning cuts it.
    const std::string longName(120, 'n');
    const std::string good = folder.Write(longName + ".qmx", "rect a.htm 1,1 2,2\nhexagon 1\n");
    const std::string bad = folder.Write("bad.qmx", "hexagon 1\n");
    const std::string page = folder.Write("page.html", "<P>no map");

    StatePtr state = NewState();
    EXPECT_EQ(MapEdLoadMap(state.get(), good.c_str()), 1);
    EXPECT_EQ(Regions(state.get()), "{1,1,2,2} a.htm\n");
    std::vector<std::string> warnings = app.boxes().texts(KIT_BOX_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], good.substr(0, 80) + " features, not supported by Pelicarte, have been ignored.");

    // A map with nothing but unknown lines, a page that is no map and a missing file all answer
    // -1. None of them adds a warning, so the count below is still the one from the good map.
    for (const std::string& name : {bad, page, folder.Path("missing.qmx")}) {
        StatePtr other = NewState();
        EXPECT_EQ(MapEdLoadMap(other.get(), name.c_str()), -1) << name;
    }
    EXPECT_EQ(app.boxes().texts(KIT_BOX_WARNING).size(), 1u);
}

// With the third argument 1, a URL without a slash gets the folder of the source in front, the
// default included; "a/c.htm" has a slash and stays as it is.
TEST_F(MapFile, ACopyRebasesBareNamesAgainstItsSource) {
    testsupport::TempFolder folder;
    folder.Write("maps/m.qmx", "rect b.htm 1,1 2,2\nrect a/c.htm 3,3 4,4\ndefault d.htm\n");
    const std::string target = folder.Path("copy.qmx");
    ASSERT_EQ(MapEdCopyMap(folder.Path("maps/m.qmx").c_str(), target.c_str(), 1, nullptr), 1);
    RunRequests();
    const std::string maps = folder.Path("maps/");
    EXPECT_EQ(ReadFile(target), "rect " + maps + "b.htm 1,1 2,2\nrect a/c.htm 3,3 4,4\ndefault " + maps + "d.htm\n");

    // Without rebasing the names stand as they were; a copy of what is no
    // map stores nothing.
    const std::string plain = folder.Path("plain.qmx");
    const std::string none = folder.Path("none.qmx");
    folder.Write("page.html", "<P>hi");
    ASSERT_EQ(MapEdCopyMap(folder.Path("maps/m.qmx").c_str(), plain.c_str(), 0, nullptr), 1);
    // The answer 1 means that the copy was started, not that it stored something: this source is
    // no map and the call still gives 1.
    ASSERT_EQ(MapEdCopyMap(folder.Path("page.html").c_str(), none.c_str(), 0, nullptr), 1);
    RunRequests();
    EXPECT_EQ(ReadFile(plain), "rect b.htm 1,1 2,2\nrect a/c.htm 3,3 4,4\ndefault d.htm\n");
    EXPECT_FALSE(std::ifstream(none).good());
}

TEST_F(MapFile, StoresAndLoadsFollowRedirectsAsFarAsTheyMay) {
    // The types line gives .qmx files the content type of a map. Turning dav_methods off under
    // /locked/ makes nginx refuse a PUT there, while the other folders take it.
    testsupport::NginxServer nginx(
        "types { application/x-pelimap qmx; }\n"
        "location = /old.qmx { return 301 /maps/new.qmx; }\n"
        "location = /moved/put.qmx { return 301 /maps/put.qmx; }\n"
        "location /locked/ { dav_methods off; }\n");
    nginx.Put("maps/new.qmx", "rect a.htm 1,1 2,2\n");
    nginx.Put("locked/keep.qmx", "rect k.htm 1,1 2,2\n");

    StatePtr state = NewState();
    EXPECT_EQ(MapEdLoadMap(state.get(), nginx.Url("/old.qmx").c_str()), 1);
    EXPECT_EQ(Regions(state.get()), "{1,1,2,2} a.htm\n");

    // A new map answers 201, one stored over it 204; a 301 on PUT is
    // followed on the same server.
    EXPECT_TRUE(MapEdSaveMap(state.get(), nginx.Url("/maps/fresh.qmx").c_str()));
    EXPECT_TRUE(MapEdSaveMap(state.get(), nginx.Url("/maps/fresh.qmx").c_str()));
    EXPECT_TRUE(MapEdSaveMap(state.get(), nginx.Url("/moved/put.qmx").c_str()));
    EXPECT_EQ(nginx.Read("maps/fresh.qmx"), "rect a.htm 1,1 2,2\n");
    EXPECT_EQ(nginx.Read("maps/put.qmx"), "rect a.htm 1,1 2,2\n");
    // Six requests have been made: two for the redirected load, one for each store of fresh.qmx,
    // and two for the store that was moved.
    std::vector<std::string> answers = nginx.AnswersOnceLogged(6);
    {
        std::string all;
        for (const std::string& a : answers) all += a + "\n";
        EXPECT_NE(all.find("PUT /maps/fresh.qmx 201"), std::string::npos) << all;
        EXPECT_NE(all.find("PUT /maps/fresh.qmx 204"), std::string::npos) << all;
        EXPECT_NE(all.find("PUT /moved/put.qmx 301"), std::string::npos) << all;
    }
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());

    // A refused store says so and answers false; the old file stays whole.
    EXPECT_FALSE(MapEdSaveMap(state.get(), nginx.Url("/locked/keep.qmx").c_str()));
    EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR),
              std::vector<std::string>{"Save Failed! You can only edit maps where you can save pages"});
    EXPECT_EQ(nginx.Read("locked/keep.qmx"), "rect k.htm 1,1 2,2\n");
}

TEST_F(MapFile, ALoadStopsAtTheEleventhRedirectAndNeverAtALocalFile) {
    testsupport::TempFolder folder;
    const std::string local = folder.Write("secret.qmx", "rect s.htm 1,1 2,2\n");
    std::vector<testsupport::ScriptedReply> chain;
    // Replies 0 to 10 each redirect to the next hop and the twelfth is a good map. Ten redirects
    // are followed; the eleventh reply is one more, so the load gives up after 11 requests and the
    // map is never asked for.
    for (int i = 0; i < 11; ++i)
        chain.push_back({"HTTP/1.0 302 Found\r\nLocation: /hop" + std::to_string(i + 1) +
                         ".qmx\r\nContent-Length: 0\r\n\r\n"});
    chain.push_back({"HTTP/1.0 200 OK\r\nContent-Type: application/x-pelimap\r\n\r\nrect far.htm 1,1 2,2\n"});
    testsupport::ScriptedServer hops(chain);
    StatePtr far = NewState();
    EXPECT_EQ(MapEdLoadMap(far.get(), hops.Url("/hop0.qmx").c_str()), -1);
    EXPECT_EQ(hops.Requests().size(), 11u);

    // The target exists and holds a good map, so -1 shows that the redirect to a file was refused,
    // not that the file was lacking.
    testsupport::ScriptedServer toFile("HTTP/1.0 302 Found\r\nLocation: file://" + local +
                                       "\r\nContent-Length: 0\r\n\r\n");
    StatePtr state = NewState();
    EXPECT_EQ(MapEdLoadMap(state.get(), toFile.Url("/m.qmx").c_str()), -1);
    EXPECT_EQ(Regions(state.get()), "");
}

TEST_F(MapFile, CopiesToAServerStoreTheMapAndLetTheirStateGo) {
    testsupport::NginxServer nginx("types { application/x-pelimap qmx; }\n");
    testsupport::TempFolder folder;
    const std::string source = folder.Write("m.qmx", "rect b.htm 1,1 2,2\n");
    ASSERT_EQ(MapEdCopyMap(source.c_str(), nginx.Url("/copied.qmx").c_str(), 0, nullptr), 1);
    // The server has no such map. The copy still starts and answers 1, but leaves no file behind.
    ASSERT_EQ(MapEdCopyMap(nginx.Url("/none.qmx").c_str(), folder.Path("none.qmx").c_str(), 0, nullptr), 1);
    RunRequests();
    EXPECT_EQ(nginx.Read("copied.qmx"), "rect b.htm 1,1 2,2\n");
    EXPECT_FALSE(std::ifstream(folder.Path("none.qmx")).good());
}

// A store that asks for a login waits for it, holding its map even after
// the editor that started it has closed; once the user logs in it is made.
TEST_F(MapFile, AStoreAskingForALoginOutlivesItsEditor) {
    testsupport::TempFolder folder;
    // Makes the password hash in the apr1 form that nginx accepts in a user file. fgets keeps the
    // newline, which ends the user's line.
    FILE* pipe = popen("openssl passwd -apr1 opensesame", "r");
    char hash[256] = "";
    if (pipe) {
        if (!fgets(hash, sizeof hash, pipe)) hash[0] = '\0';
        pclose(pipe);
    }
    const std::string users = folder.Write("users", std::string("ann:") + hash);
    testsupport::NginxServer nginx("location /secret/ { auth_basic \"Members\"; auth_basic_user_file " + users + "; }\n");
    // A plain pointer, because the state is freed halfway through the test, while the store is
    // still waiting.
    MapEdState* state = MapEdNewState();
    MapEdAppendRegion(state, MapRect{1, 1, 2, 2}, "a.htm");
    // False here means not stored yet: the login dialog is open and no error box has been shown.
    EXPECT_FALSE(MapEdSaveMap(state, nginx.Url("/secret/m.qmx").c_str()));
    WINDOW dlg = kittest::find_by_res(AUTH_DIALOG);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
    MapEdFree(state);
    kittest::type_text(xvt_win_get_ctl(dlg, AUTH_NAME), "ann");
    kittest::type_text(xvt_win_get_ctl(dlg, AUTH_PASSWORD), "opensesame");
    kittest::click(xvt_win_get_ctl(dlg, AUTH_OK));
    app.run_pending();
    RunRequests();
    EXPECT_EQ(nginx.Read("secret/m.qmx"), "rect a.htm 1,1 2,2\n");
    // Drops the login and the stored credentials, which would otherwise outlast this test in the
    // process.
    AuthReset();
    CrudFreeCredentials();
}
