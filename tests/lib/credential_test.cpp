/*
 * Checks which credential a request URL gets. CrudAddCredential files a credential under the
 * directory of the URL it is given, and CrudFindCredential returns the one for the deepest
 * registered directory that holds the requested path on the same scheme, host and port, or else
 * the default. The tests use the scheme text as a label to see which one was found. The registry
 * is shared by the whole process, so the fixture empties it after each test. The last test
 * compares the choice with what a real nginx serves.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/credential.h"
#include "lib/crud.h"
#include "tests/support/nginx.h"
#include "tests/support/replies.h"

namespace {

class Credentials : public ::testing::Test {
protected:
    void TearDown() override { CrudFreeCredentials(); }
};

// The default credential has an empty scheme, so a null pointer gets a text of its own and cannot
// pass for it.
std::string SchemeOf(const Credential* c) { return c ? c->scheme : "<null>"; }

}  // namespace

TEST_F(Credentials, GoOnlyToTheirSchemeHostPortAndDirectory) {
    // The page name is dropped: this one stands for everything below the root of host, and the
    // next for everything below /dir/.
    CrudAddCredential("http://host/page.html", CrudNewCredential("host", "h"));
    CrudAddCredential("http://host/dir/page.html", CrudNewCredential("dir", "d"));
    CrudAddCredential("http://other:8080/x/y.html", CrudNewCredential("other", "o"));
    // Where two directories hold the path, the deeper one wins: /dir/sub/deeper.html lies under
    // both / and /dir/ and gets "dir". Letter case makes no difference, a missing port equals 80
    // for http, and 08080 equals 8080. The query takes no part, so a slash in it cannot change the
    // directory.
    struct Case {
        const char* url;
        const char* scheme;  // "" is the default credential
    } cases[] = {
        {"http://host/dir/x.html", "dir"},
        {"HTTP://HOST/DIR/X.HTML", "dir"},
        {"http://host/dir", "dir"},
        {"http://host/dir/sub/deeper.html", "dir"},
        {"http://host/dir/?q=/elsewhere/", "dir"},
        {"http://host:80/dir/x.html", "dir"},
        {"http://ann@host/dir/x.html", "dir"},
        {"http://host/directory/x.html", "host"},  // shares only a prefix with /dir
        {"http://host/dirx?/dir/a", "host"},
        {"http://host/other.html", "host"},
        {"http://host", "host"},
        {"http://hostile.example/dir/x.html", ""},  // shares only a prefix with host
        {"http://host.evil/dir/x.html", ""},
        {"http://host:8080/dir/x.html", ""},
        {"https://host/dir/x.html", ""},
        {"ftp://host/dir/x.html", ""},
        {"http://evil/http://host/dir/x.html", ""},
        {"/http://host/dir/x.html", ""},
        {"http://other:8080/x/z.html", "other"},
        {"http://other:08080/x/z.html", "other"},
        {"http://other/x/z.html", ""},
        {"http://other:8080/y/z.html", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(SchemeOf(CrudFindCredential(c.url)), c.scheme);
    }
    // A null URL is allowed and gives the default credential itself, not a null pointer.
    Credential* none = CrudFindCredential(nullptr);
    EXPECT_EQ(none, CrudDefaultCredential());
    EXPECT_STREQ(none->scheme, "");
    EXPECT_STREQ(none->value, "");
    EXPECT_EQ(none->from, nullptr);
}

TEST_F(Credentials, AreMatchedOnThePathTheServerServes) {
    CrudAddCredential("http://host/secret/page.html", CrudNewCredential("secret", "s"));
    // Registered through a path that climbs: the directory it names.
    CrudAddCredential("http://host/x/../open/./page.html", CrudNewCredential("open", "o"));
    // Paths are compared after escapes are decoded, repeated slashes joined and dot segments
    // resolved. /secret/%2e%2e%2fpublic becomes /secret/../public and then /public, so it gets the
    // default, while /public/../secret/x.html ends up under /secret/. A broken escape, a zero byte
    // or a climb above the root gives the default even if the rest names /secret/.
    struct Case {
        const char* url;
        const char* scheme;  // "" is the default credential
    } cases[] = {
        {"http://host/secret/../public", ""},
        {"http://host/secret/../public/x.html", ""},
        {"http://host/secret/%2e%2e/public", ""},
        {"http://host/secret/%2E%2E/public", ""},
        {"http://host/secret/.%2e/public", ""},
        {"http://host/secret/sub/../../public", ""},
        {"http://host/secret//../public", ""},  // a server takes "//" for one '/'
        {"http://host/secret/..%2fpublic", ""},
        {"http://host/secret/%2e%2e%2fpublic", ""},
        {"http://host/secret/%2E%2E%2Fpublic/x.html", ""},
        {"http://host/secret%2f..%2f..%2fpublic", ""},
        {"http://host//secret/x.html", "secret"},
        {"http://host/secret///x.html", "secret"},
        {"http://host/secret%2Fx.html", "secret"},
        {"http://host/%73ecret/x.html", "secret"},
        // Paths no server serves as they stand get none.
        {"http://host/secret/%zz/x.html", ""},
        {"http://host/secret/x%2", ""},
        {"http://host/secret/%00/x.html", ""},
        {"http://host/../secret/x.html", ""},
        {"http://host/secret/../../secret/x.html", ""},
        {"http://host/secret/./x.html", "secret"},
        {"http://host/public/../secret/x.html", "secret"},
        {"http://host/secret/sub/../x.html", "secret"},
        {"http://host/secret/x.html?back=/../..", "secret"},  // a query is no path
        {"http://host/open/x.html", "open"},
        {"http://host/x/y.html", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(SchemeOf(CrudFindCredential(c.url)), c.scheme);
    }
}

TEST_F(Credentials, ADirectoryRegisteredAgainGetsTheNewCredentialWhateverItsCase) {
    CrudAddCredential("http://host/Dir/one.html", CrudNewCredential("first", "1"));
    // Host and directory differ from the first only in case, so this replaces that entry instead
    // of adding a second one.
    CrudAddCredential("http://HOST/dir/two.html", CrudNewCredential("second", "2"));
    EXPECT_EQ(SchemeOf(CrudFindCredential("http://host/dir/three.html")), "second");
    EXPECT_EQ(SchemeOf(CrudFindCredential("http://host/DIR/three.html")), "second");
}

TEST_F(Credentials, OutliveTheRegistryWhileARequestHoldsThemAndTheirIdsAreNeverReused) {
    Credential* first = CrudAddCredential("http://host/dir/a.html", CrudNewCredential("Basic", "YW5uOnB3"));
    // Kept as a number, so the comparisons further down do not depend on the first credential's
    // object.
    uint64_t firstId = first->id;
    Crud* request = CrudNewGet("http://host/dir/b.html", nullptr);
    // The request picks its credential when it is created and holds on to it; later changes to the
    // registry do not reach it.
    ASSERT_EQ(request->credential, first);
    EXPECT_EQ(CrudCredentialKey(request->credential), firstId);

    // Replaced, then forgotten altogether: the request still reads its own.
    Credential* second = CrudAddCredential("http://host/dir/c.html", CrudNewCredential("Basic", "Ym9iOnB3"));
    CrudFreeCredentials();
    // Neither the replacement nor the emptied registry may free what the request still holds.
    EXPECT_STREQ(request->credential->value, "YW5uOnB3");
    EXPECT_EQ(CrudFindCredential("http://host/dir/b.html"), CrudDefaultCredential());

    // The same scheme and value as the first, in the same directory: only the id can tell them
    // apart.
    Credential* third = CrudAddCredential("http://host/dir/d.html", CrudNewCredential("Basic", "YW5uOnB3"));
    EXPECT_NE(third->id, firstId);
    // Ids go on growing after the registry was emptied, so anything kept under the old key cannot
    // match the new credential.
    EXPECT_GT(third->id, firstId);
    EXPECT_NE(CrudCredentialKey(third), CrudCredentialKey(CrudDefaultCredential()));
    EXPECT_NE(CrudCredentialKey(third), STORE_ANY_KEY);
    (void)second;
    CrudFree(request);  // lets go of the last hold on the first credential
}

// nginx tells which of its locations served each request and what
// Authorization came with it: the credential given for /secret/ goes with
// every request nginx serves from there, and with no other.
TEST_F(Credentials, GoWithExactlyTheRequestsARealServerServesFromTheirDirectory) {
    // Both locations echo the Authorization header, so the body tells which one served the request
    // and what came with it.
    testsupport::NginxServer nginx(
        "default_type text/plain;\n"
        "location /secret/ { return 200 \"secret [$http_authorization]\"; }\n"
        "location / { return 200 \"elsewhere [$http_authorization]\"; }\n");
    CrudAddCredential(nginx.Url("/secret/page.html").c_str(), CrudNewCredential("Basic", "c2VjcmV0"));
    // Spellings that nginx resolves into /secret/ stand beside ones that climb out of it. The list
    // does not say which is which: the server's answer decides.
    const char* const paths[] = {
        "/secret/x.html",          "/secret//x.html",        "//secret/x.html",
        "/secret%2Fx.html",        "/public/../secret/x",    "/public/x.html",
        "/secret/../public",       "/secret//../public",     "/secret/..%2fpublic",
        "/secret/%2e%2e%2fpublic", "/secret/%2E%2E/public",  "/secret/.%2e/public",
        "/secret/sub/../../public", "/secret%2f..%2fpublic",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // The temporary string from Url lives until the whole expression ends, so the pointer
        // stays valid while the request is made.
        testsupport::Reply reply = testsupport::RunRequest(CrudNewGet(nginx.Url(path).c_str(), nullptr));
        ASSERT_EQ(reply.status, 200) << nginx.Log();
        // The first word names the location that answered. From /secret/ the credential must be
        // there; from anywhere else the header must be empty.
        if (reply.body.starts_with("secret"))
            EXPECT_EQ(reply.body, "secret [Basic c2VjcmV0]");
        else
            EXPECT_EQ(reply.body, "elsewhere []");
    }
}
