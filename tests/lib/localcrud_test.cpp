/*
 * Runs get, update, delete, mkdir, browse and image map requests against real files in a temporary
 * folder and checks both the reply and what is left on disk. The helpers build a body or a form,
 * hand a request to RunRequest and return its Reply, so each test reads as one exchange. Listings
 * and folder trees are sorted before comparison because the file system promises no order. Most
 * tests are tables of cases run in order, and later rows or the checks after the loop can depend
 * on the files earlier rows left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/form.h"
#include "lib/store.h"
#include "lib/xlocal/localcrud.h"
#include "tests/support/replies.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;
using testsupport::Reply;
using testsupport::RunRequest;
using testsupport::StatusPageText;
using testsupport::TempFolder;

namespace {

// Makes n bytes that cover every value, NUL included, without a repeating block. 131 is odd, so
// 256 bytes in a row are all different, and i / 256 shifts each block by one: byte 0 is 0, byte
// 256 is 1. Data cut at a NUL, or blocks written twice or out of order, therefore compare unequal.
std::string Binary(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    return s;
}

// Stores the bytes as a finished document with status 200 and returns its id, which Store()
// releases after the update. The type decides how the update treats the body: the bundle tests
// pass their own type to have it unpacked.
StoreId Body(const std::string& bytes, const char* type = "text/html") {
    StoreWriter w;
    StoreWriterBegin(&w, 200, type);
    StoreWriterWrite(&w, static_cast<int32_t>(bytes.size()), bytes.data());
    return StoreWriterFinish(&w);
}

// What a publish writes: each part's name, type and length lines, a blank
// line and the bytes.
std::string Bundle(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string out;
    // Nothing separates one part from the next, so Content-Length alone marks where the bytes end.
    // It counts bytes, not characters, which lets a part hold NULs or line breaks.
    for (const auto& [name, bytes] : parts)
        out += "Content-Name: " + name + "\r\nContent-Type: text/html\r\nContent-Length: " +
               std::to_string(bytes.size()) + "\r\n\r\n" + bytes;
    return out;
}

Reply Get(const std::string& path) { return RunRequest(CrudNewGet(path.c_str(), nullptr)); }

// Runs an update to the end and only then releases the body, since the request needs it while it
// runs. An id passed here must not be used again.
Reply Store(const std::string& path, StoreId body) {
    Reply reply = RunRequest(CrudNewUpdate(path.c_str(), nullptr, body));
    StoreClose(StoreOpen(body, nullptr));  // the body is the caller's to release
    return reply;
}

// Sends the values as form entries without names, the way a click on a map arrives, for example
// "3,4". The form stays the caller's, so it is freed here once the request has finished.
Reply Click(const std::string& map, std::vector<std::string> values) {
    NameValueList* form = FormNew("GET", map.c_str(), 0);
    for (const std::string& v : values) FormAdd(form, nullptr, v.c_str());
    Reply reply = RunRequest(CrudNewGet(map.c_str(), form));
    FormFree(form);
    return reply;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the newline and yields no extra entry after a final one, so empty text gives
    // an empty list.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Everything under the folder, as relative paths, sorted.
std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> names;
    // The iterator does not follow links to folders, so a link shows as a single name and nothing
    // behind it is listed. Dot files are included, which is how a leftover temporary file would
    // show.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.push_back(e.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(LocalRetrieve, AnswersAFileWithItsHeaderOrOnlyTheHeader) {
    TempFolder dir;
    std::string bytes = Binary(40000);
    std::string path = dir.Write("page.htm", bytes);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);

    Reply whole = Get(path);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.type, "text/html");
    EXPECT_EQ(whole.length, bytes.size());
    EXPECT_EQ(whole.modified, static_cast<uint32_t>(st.st_mtime));
    EXPECT_TRUE(whole.flags & STORE_WRITABLE);
    // A name is given only for a file inside a Sitebox folder, and this folder has no
    // document.qdx.
    EXPECT_FALSE(whole.name.has_value());
    // Compared inside EXPECT_TRUE so that a failure does not print 40000 binary bytes.
    EXPECT_TRUE(whole.body == bytes);

    Crud* head = CrudNewGet(path.c_str(), nullptr);
    // The flag has to be set before RunRequest starts the request.
    head->flags |= CRUD_HEAD_ONLY;
    Reply headOnly = RunRequest(head);
    EXPECT_EQ(headOnly.status, 200);
    // The length is still that of the whole file, although no body comes with it.
    EXPECT_EQ(headOnly.length, bytes.size());
    EXPECT_EQ(headOnly.body, "");
    StoreFlush(nullptr);
}

TEST(LocalRetrieve, AnswersWhatIsNotAReadableFileWithAStatusPage) {
    TempFolder dir;
    dir.MakeDir("sub");
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::string path;
        int status;
        std::string body;
        bool writable;
    } cases[] = {
        {"a missing file in a writable folder", dir.Path("missing.htm"), 404,
         StatusPageText("Retrieve Failed", "couldn't find " + dir.Path("missing.htm")), true},
        {"a missing file in a missing folder", dir.Path("none/x.htm"), 404,
         StatusPageText("Retrieve Failed", "couldn't find " + dir.Path("none/x.htm")), false},
        {"a FIFO, which would block", dir.Path("fifo"), 403,
         StatusPageText("Retrieve Failed", "couldn't read " + dir.Path("fifo")), false},
        {"a device without end", "/dev/zero", 403, StatusPageText("Retrieve Failed", "couldn't read /dev/zero"), false},
        {"a form sent to a page", dir.Path("page.htm"), 501,
         StatusPageText("No local form submission or searching", "can't submit forms or search locally (yet!)"), false},
    };
    // The form row is picked out by its status, 501. Its page.htm is never created, so the row
    // also shows that a form is refused before the file is looked for; otherwise the answer would
    // be 404.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameValueList* form = c.status == 501 ? FormNew("", c.path.c_str(), 0) : nullptr;
        Reply reply = RunRequest(CrudNewGet(c.path.c_str(), form));
        FormFree(form);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        // On a 404 the flag tells whether a file could be created at that path: yes for
        // missing.htm, whose folder exists, no for none/x.htm, whose folder does not.
        if (c.status == 404) {
            EXPECT_EQ((reply.flags & STORE_WRITABLE) != 0, c.writable);
        }
    }
}

TEST(LocalRetrieve, ListsAFolderWithItsNamesAsLinksAndText) {
    TempFolder dir;
    dir.Write("index.htm", "x");
    dir.Write(".hidden", "x");
    dir.Write("a \"quoted\" <b>&#name?.htm", "x");
    // Without a leading "./" in its link, this name would be read as a URL with the scheme mailto.
    dir.Write("mailto:ann", "x");
    Reply listing = Get(dir.path());
    EXPECT_EQ(listing.status, 200);
    EXPECT_EQ(listing.type, "text/html");
    // The base ends in an extra name, "/listing", because a relative link replaces the last
    // segment of its base: index.htm then resolves inside the folder and ".." to its parent.
    std::string head = "<HEAD><TITLE>\ndirectory listing of '" + dir.path() + "'</TITLE><BASE HREF=\"" + dir.path() +
                       "/listing\"></HEAD><BODY>\n<H1>listing of " + dir.path() +
                       ":</H1><HR>Listing for <A HREF=\"..\">parent</A><BR>\n";
    std::string tail = "<HR></BODY>\n";
    // Guards the substr calls below: with a shorter body the unsigned subtraction would wrap
    // around or substr would throw.
    ASSERT_GE(listing.body.size(), head.size() + tail.size());
    EXPECT_EQ(listing.body.substr(0, head.size()), head);
    EXPECT_EQ(listing.body.substr(listing.body.size() - tail.size()), tail);
    std::vector<std::string> entries =
        Lines(listing.body.substr(head.size(), listing.body.size() - head.size() - tail.size()));
    // The link is percent-encoded first and HTML-escaped after, so a space becomes %20, # becomes
    // %23 and & becomes &amp;, while the visible text is only HTML-escaped. A bare # or ? would
    // cut the link off at a fragment or query. The dot file is not listed here, unlike in a browse
    // reply.
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "<A HREF=\"./mailto:ann\">mailto:ann</A><BR>",
                           "<A HREF=\"a%20%22quoted%22%20%3Cb%3E&amp;%23name%3F.htm\">"
                           "a &quot;quoted&quot; &lt;b&gt;&amp;#name?.htm</A><BR>",
                           "<A HREF=\"index.htm\">index.htm</A><BR>",
                       }));
}

TEST(LocalRetrieve, AnswersASiteboxFolderWithItsManifestAndNamesItsFiles) {
    TempFolder dir;
    std::string site = dir.MakeDir("site");
    // The presence of document.qdx is what makes a folder a Sitebox: a get of the folder then
    // answers with this file in place of a listing.
    dir.Write("site/document.qdx", "manifest");
    dir.Write("site/page.htm", "<P>page");
    Reply manifest = Get(site);
    EXPECT_EQ(manifest.status, 200);
    EXPECT_EQ(manifest.type, "application/x-pelidoc");
    EXPECT_EQ(manifest.body, "manifest");
    Reply page = Get(dir.Path("site/page.htm"));
    // A file in a Sitebox folder names that folder, with a slash at the end.
    EXPECT_EQ(page.name, site + "/");
    StoreFlush(nullptr);
}

TEST(LocalStore, WritesTheBodyWholeAndReadsBackTheSameBytes) {
    TempFolder dir;
    // The mode differs from the usual 0644 so that the check after the loop can tell a kept mode
    // from a default one.
    std::string path = dir.Write("old.htm", "old contents", 0640);
    dir.Write("real.htm", "real");
    fs::create_symlink(dir.Path("real.htm"), dir.Path("link.htm"));
    struct Case {
        const char* what;
        std::string path;
        std::string bytes;
    } cases[] = {
        {"a new file", dir.Path("new.htm"), "<P>new"},
        {"over an existing file", path, Binary(50000)},
        {"through a link, which stays", dir.Path("link.htm"), "<P>linked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reply reply = Store(c.path, Body(c.bytes));
        EXPECT_EQ(reply.status, 206);
        EXPECT_EQ(reply.body, StatusPageText("Success", c.path + " modified"));
        // Read back through a get, so for link.htm this follows the link to the new contents.
        EXPECT_TRUE(Get(c.path).body == c.bytes);
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the stored file lost its mode";
    EXPECT_TRUE(fs::is_symlink(dir.Path("link.htm")));
    // The bytes went into the file the link points to, and the link itself was not replaced by a
    // plain file.
    EXPECT_EQ(dir.Read("real.htm"), "<P>linked");
    EXPECT_EQ(Tree(dir.path()), (std::vector<std::string>{"link.htm", "new.htm", "old.htm", "real.htm"}))
        << "a temporary file stayed";
    StoreFlush(nullptr);
}

TEST(LocalStore, AFailedStoreLeavesTheOldFileWholeAndSaysSo) {
    TempFolder dir;
    std::string path = dir.Write("page.htm", "old contents");
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0644), 0);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Once it
    // is ignored, the write fails with an error instead, much as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);

    struct Case {
        const char* what;
        std::string path;
        std::string bytes;  // "" stores no document at all
        bool limitFiles;
        int status;
    } cases[] = {
        {"the disk fills up", path, Binary(5000), true, 403},
        {"the body is gone", path, "", false, 500},
        {"the folder is missing", dir.Path("none/page.htm"), "x", false, 500},
        {"a FIFO is not replaced", dir.Path("fifo"), "x", false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The body is built before the limit is lowered, so it is complete and only the request
        // meets the limit. Id 0 stands for no document.
        StoreId body = c.bytes.empty() ? 0 : Body(c.bytes);
        rlimit small = saved;
        // Only the soft limit changes, so it can be raised again afterwards. At 1000 bytes, the
        // 5000 byte body fails partway through.
        small.rlim_cur = 1000;
        if (c.limitFiles) setrlimit(RLIMIT_FSIZE, &small);
        Reply reply = Store(c.path, body);
        // Restored before any check runs, since the limit covers the whole process, including
        // files written by the test program itself.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(reply.status, c.status);
        // The page is the same for all four failures; only the status tells a failed write, 403,
        // from the others, 500.
        EXPECT_EQ(reply.body, StatusPageText("Update Failed", "couldn't write " + c.path));
    }
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(dir.Read("page.htm"), "old contents");
    EXPECT_TRUE(fs::is_fifo(dir.Path("fifo")));
    EXPECT_EQ(Tree(dir.path()), (std::vector<std::string>{"fifo", "page.htm"})) << "a temporary file stayed";
}

TEST(LocalDelete, RemovesFilesEmptyFoldersAndSiteboxFoldersOfFiles) {
    TempFolder dir;
    dir.Write("file.htm", "x");
    dir.MakeDir("empty");
    dir.Write("full/x.htm", "x");
    dir.Write("site/document.qdx", "m");
    dir.Write("site/page.htm", "p");
    dir.Write("deep/document.qdx", "m");
    dir.Write("deep/sub/page.htm", "p");
    // "gone" says whether the path is absent afterwards, not whether the request removed it:
    // "missing" never existed, so it is gone even though the delete fails with 403. "full" has a
    // file but no document.qdx, so it is refused, while "site" goes with its files.
    struct Case {
        const char* name;
        int status;
        bool gone;
    } cases[] = {
        {"file.htm", 205, true}, {"empty", 205, true}, {"full", 403, false},
        {"site", 205, true},     {"missing", 403, true}, {"deep", 403, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Path(c.name);
        Reply reply = RunRequest(CrudNewDelete(path.c_str()));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.status == 205 ? StatusPageText("Success", path + " deleted")
                                              : StatusPageText("Failure", "couldn't delete " + path));
        EXPECT_EQ(!fs::exists(path), c.gone);
    }
    // A Sitebox folder with a subfolder loses its files but stays.
    EXPECT_EQ(Tree(dir.Path("deep")), (std::vector<std::string>{"sub", "sub/page.htm"}));
}

TEST(LocalMkdir, MakesANewFolderAndRefusesAnExistingName) {
    TempFolder dir;
    dir.Write("file.htm", "x");
    // The order of the rows matters: the first creates "new" and the second needs it to exist
    // already. The last shows that missing parent folders are not created on the way.
    struct Case {
        std::string path;
        int status;
        std::string body;
    } cases[] = {
        {dir.Path("new"), 201, StatusPageText("Success", dir.Path("new") + " created")},
        {dir.Path("new"), 403, StatusPageText("Create Failed", dir.Path("new") + " already exists")},
        {dir.Path("file.htm"), 403, StatusPageText("Create Failed", dir.Path("file.htm") + " already exists")},
        {dir.Path("none/new"), 403, StatusPageText("Create Failed", "can't create " + dir.Path("none/new"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Reply reply = RunRequest(CrudNewMkdir(c.path.c_str()));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
    EXPECT_TRUE(fs::is_directory(dir.Path("new")));
}

TEST(LocalBrowse, ListsEveryEntryWithItsType) {
    TempFolder dir;
    dir.Write("site/document.qdx", "m");
    dir.MakeDir("plain");
    dir.Write("index.htm", "x");
    dir.Write("odd.zzq", "x");
    dir.Write(".hidden", "x");
    // The reply holds one entry per line, so a name with a newline could not be told from two
    // entries. It is expected to be absent below.
    dir.Write("two\nlines", "x");
    Reply listing = RunRequest(CrudNewBrowse(dir.path().c_str()));
    EXPECT_EQ(listing.status, 200);
    EXPECT_EQ(listing.type, "application/x-pelibrowse");
    EXPECT_EQ(Lines(listing.body), (std::vector<std::string>{
                                       "*/* .hidden",
                                       "*/* odd.zzq",
                                       "application/x-pelidir .",
                                       "application/x-pelidir ..",
                                       "application/x-pelidir plain",
                                       "application/x-pelidoc site",
                                       "text/html index.htm",
                                   }));

    // This name starts with a tab and is not a path; it answers with an empty list rather than a
    // failure.
    Reply desktop = RunRequest(CrudNewBrowse("\tDesktop"));
    EXPECT_EQ(desktop.status, 200);
    EXPECT_EQ(desktop.type, "application/x-pelibrowse");
    EXPECT_EQ(desktop.body, "");
    std::string file = dir.Path("index.htm");
    Reply notAFolder = RunRequest(CrudNewBrowse(file.c_str()));
    EXPECT_EQ(notAFolder.status, 403);
    EXPECT_EQ(notAFolder.body, StatusPageText("Browse Failed", "couldn't browse " + file));
}

TEST(LocalBundle, UnpacksToTheFilesItWasMadeOf) {
    TempFolder dir;
    // The binary part sits between others, so a wrong byte count would spoil the parts after it,
    // and the empty one checks that a length of 0 still creates a file.
    std::vector<std::pair<std::string, std::string>> parts = {
        {"index.htm", "<P>home"}, {"picture.gif", Binary(20000)}, {"document.qdx", "manifest"}, {"empty.htm", ""}};
    std::string target = dir.Path("site");
    // The target does not exist yet, so the update has to create the folder before it can unpack.
    Reply reply = Store(target, Body(Bundle(parts), "application/x-peliwad"));
    EXPECT_EQ(reply.status, 206);
    EXPECT_EQ(reply.body, StatusPageText("Success", target + " modified"));
    for (const auto& [name, bytes] : parts) EXPECT_TRUE(dir.Read("site/" + name) == bytes) << name;
    EXPECT_EQ(Tree(target), (std::vector<std::string>{"document.qdx", "empty.htm", "index.htm", "picture.gif"}));

    // A Sitebox folder takes a bundle again, into its existing subfolder too; a plain file does not.
    dir.MakeDir("site/sub");
    reply = Store(target, Body(Bundle({{"index.htm", "<P>again"}, {"sub/page.htm", "<P>sub"}}), "application/x-peliwad"));
    EXPECT_EQ(reply.status, 206);
    EXPECT_EQ(dir.Read("site/index.htm"), "<P>again");
    EXPECT_EQ(dir.Read("site/sub/page.htm"), "<P>sub");
    std::string file = dir.Path("site/index.htm");
    // A bundle needs a folder as its target, so a plain file is refused with the same page as a
    // mkdir on an existing name.
    reply = Store(file, Body(Bundle({{"x.htm", "x"}}), "application/x-peliwad"));
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.body, StatusPageText("Create Failed", file + " already exists"));
}

TEST(LocalBundle, RefusesNamesThatLeaveTheFolderAndWritesNothingOutside) {
    TempFolder dir;
    dir.Write("outside/keep.htm", "keep");
    dir.Write("site/document.qdx", "m");
    dir.MakeDir("site/sub");
    // Both links lie inside the folder but lead out of it, one through a folder and one straight
    // to a file, so names without any ".." must be refused as well.
    fs::create_symlink(dir.Path("outside"), dir.Path("site/linked"));
    fs::create_symlink(dir.Path("outside/keep.htm"), dir.Path("site/keep.htm"));
    // Covers climbing out, an absolute path, empty or "." segments, a backslash, a control
    // character, the two links, a subfolder that does not exist and no name at all. Names such as
    // "./x.htm" would stay inside the folder and are refused all the same.
    std::vector<std::string> hostile = {
        "../outside/keep.htm", "/" + dir.Path("outside/keep.htm").substr(1), "sub/../../outside/keep.htm",
        "./x.htm",  "sub//x.htm", "sub/", "sub/.", "back\\slash.htm", std::string("control\x01.htm"),
        "linked/keep.htm", "keep.htm", "missing/x.htm", "",
    };
    // Good parts stand first and last around the refused ones, so a refusal must neither undo
    // earlier files nor stop later ones.
    std::vector<std::pair<std::string, std::string>> parts = {{"good.htm", "good"}};
    for (const std::string& name : hostile) parts.emplace_back(name, "bad");
    parts.emplace_back("sub/fine.htm", "fine");
    Reply reply = Store(dir.Path("site"), Body(Bundle(parts), "application/x-peliwad"));

    EXPECT_EQ(reply.status, 500);
    std::string expected = "couldn't write, " + dir.Path("site") + " has become corrupted";
    // The page names each refused part on its own line, in bundle order and HTML-escaped, with a
    // fixed phrase for the part that has no name.
    for (const std::string& name : hostile) {
        std::string shown;
        for (char c : name.empty() ? std::string("(a part without a name)") : name)
            shown += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
        expected += "<BR>\nnot written: " + shown;
    }
    EXPECT_EQ(reply.body, StatusPageText("Update Failed", expected));
    EXPECT_EQ(dir.Read("outside/keep.htm"), "keep");
    EXPECT_EQ(Tree(dir.Path("outside")), std::vector<std::string>{"keep.htm"});
    EXPECT_EQ(dir.Read("site/good.htm"), "good");
    EXPECT_EQ(dir.Read("site/sub/fine.htm"), "fine");
    // "linked" and "keep.htm" are still the links made above, and no refused name has left a file.
    EXPECT_EQ(Tree(dir.Path("site")), (std::vector<std::string>{"document.qdx", "good.htm", "keep.htm", "linked",
                                                                "sub", "sub/fine.htm"}));
}

TEST(LocalBundle, ABundleCutShortWritesNoPartOfItsLastFile) {
    TempFolder dir;
    std::string whole = Bundle({{"one.htm", "first"}, {"two.htm", std::string(1000, 'x')}});
    // The first row keeps 990 of the second file's 1000 bytes. The second cuts after 9 characters
    // from "two.htm", the 7 of the name and its line end, so no length follows. In the third the
    // bytes are there but "12x" is not accepted as 12.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> notWritten;
    } cases[] = {
        {"inside the bytes", whole.substr(0, whole.size() - 10), {"two.htm"}},
        {"inside the headers", whole.substr(0, whole.find("two.htm") + 9), {"two.htm"}},
        {"a length that is no number", Bundle({{"one.htm", "first"}}) + "Content-Name: two.htm\r\nContent-Length: 12x\r\n\r\nbytes",
         {"two.htm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row unpacks into a new folder named after it, so files from one row cannot hide a
        // failure in the next.
        std::string target = dir.Path(c.what);
        Reply reply = Store(target, Body(c.bytes, "application/x-peliwad"));
        std::string text = "couldn't write, " + target + " has become corrupted";
        for (const std::string& n : c.notWritten) text += "<BR>\nnot written: " + n;
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(reply.body, StatusPageText("Update Failed", text));
        // The complete first file stays, and the cut one is absent altogether rather than short.
        EXPECT_EQ(Tree(target), std::vector<std::string>{"one.htm"});
    }
}

TEST(LocalImageMap, RedirectsAClickToTheRectangleOrTheDefaultThatHoldsIt) {
    TempFolder dir;
    // The second rectangle gives its corners in reverse, 20,10 before 10,0, and must still cover
    // 10 to 20 across. The broken one lacks a coordinate and does not spoil the lines after it. Of
    // the two defaults the later wins, and its capitals show that the keyword ignores case.
    std::string map = dir.Write("nav.qmx",
                                "# a comment\n"
                                "rect left.htm 0,0 10,10\n"
                                "rect right.htm 20,10 10,0\n"
                                "rect broken.htm 1,2 3\n"
                                "default first.htm\n"
                                "DEFAULT home.htm#top\n");
    std::string empty = dir.Write("empty.qmx", "nothing here\n");
    // The point 10,5 lies on the edge both rectangles share and goes to the right one, so a
    // rectangle includes its left edge but not its right. Targets are resolved against the folder
    // of the map, and a map with nothing to offer answers 204. The click must be exactly one entry
    // that reads as a point.
    struct Case {
        const char* what;
        std::string map;
        std::vector<std::string> values;
        int status;
        std::string target;
    } cases[] = {
        {"inside the first", map, {"3,4"}, 302, dir.Path("left.htm")},
        {"on the first's right edge", map, {"10,5"}, 302, dir.Path("right.htm")},
        {"outside both, the last default", map, {"50,50"}, 302, dir.Path("home.htm#top")},
        {"a map without targets", empty, {"1,1"}, 204, ""},
        {"two entries", map, {"1,1", "2,2"}, 500, ""},
        {"no point", map, {"here"}, 500, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reply reply = Click(c.map, c.values);
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 302) {
            // A redirect carries its target in the type field of the reply.
            EXPECT_EQ(reply.type, c.target);
        }
        if (c.status == 500) {
            EXPECT_EQ(reply.body, StatusPageText("bad mapping args"));
        }
    }
}
