#include <gtest/gtest.h>

#include <string>

#include "lib/credential.h"
#include "lib/crud.h"

namespace {

class Credentials : public ::testing::Test {
protected:
    void TearDown() override { CrudFreeCredentials(); }
};

std::string SchemeOf(const Credential* c) { return c ? c->scheme : "<null>"; }

}  // namespace

TEST_F(Credentials, GoOnlyToTheirSchemeHostPortAndDirectory) {
    CrudAddCredential("http://host/page.html", CrudNewCredential("host", "h"));
    CrudAddCredential("http://host/dir/page.html", CrudNewCredential("dir", "d"));
    CrudAddCredential("http://other:8080/x/y.html", CrudNewCredential("other", "o"));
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
    CrudAddCredential("http://HOST/dir/two.html", CrudNewCredential("second", "2"));
    EXPECT_EQ(SchemeOf(CrudFindCredential("http://host/dir/three.html")), "second");
    EXPECT_EQ(SchemeOf(CrudFindCredential("http://host/DIR/three.html")), "second");
}

TEST_F(Credentials, OutliveTheRegistryWhileARequestHoldsThemAndTheirIdsAreNeverReused) {
    Credential* first = CrudAddCredential("http://host/dir/a.html", CrudNewCredential("Basic", "YW5uOnB3"));
    uint64_t firstId = first->id;
    Crud* request = CrudNewGet("http://host/dir/b.html", nullptr);
    ASSERT_EQ(request->credential, first);
    EXPECT_EQ(CrudCredentialKey(request->credential), firstId);

    // Replaced, then forgotten altogether: the request still reads its own.
    Credential* second = CrudAddCredential("http://host/dir/c.html", CrudNewCredential("Basic", "Ym9iOnB3"));
    CrudFreeCredentials();
    EXPECT_STREQ(request->credential->value, "YW5uOnB3");
    EXPECT_EQ(CrudFindCredential("http://host/dir/b.html"), CrudDefaultCredential());

    Credential* third = CrudAddCredential("http://host/dir/d.html", CrudNewCredential("Basic", "YW5uOnB3"));
    EXPECT_NE(third->id, firstId);
    EXPECT_GT(third->id, firstId);
    EXPECT_NE(CrudCredentialKey(third), CrudCredentialKey(CrudDefaultCredential()));
    EXPECT_NE(CrudCredentialKey(third), STORE_ANY_KEY);
    (void)second;
    CrudFree(request);  // lets go of the last hold on the first credential
}
