// Credentials: what a request sends to prove who asks (an authorisation scheme
// and value, and a sender address for mail), registered for the directory of
// the URL they were given for.  A credential is sent only to the scheme, host
// and port it was given for, under its directory.
//
// A credential is shared by the registry and by every request made with it,
// and lives until the last of them lets go, so forgetting the registered
// credentials (CrudFreeCredentials) or replacing one never pulls it from under
// a running request.  Its id is never reused: the store's cache files replies
// under it, so a new credential never finds the replies fetched with an old one.
#pragma once
#include <cstdint>

#include "lib/memory.h"
#include "lib/store.h"

struct Credential : MemObject {
    Credential() = default;
    ~Credential();
    Credential(const Credential&) = delete;
    Credential& operator=(const Credential&) = delete;

    uint64_t id = 0;           // never reused; the default credential's is 1
    char* from = nullptr;      // the sender address of mail, or null for the default one
    char* scheme = nullptr;    // the authorisation scheme ("Basic"), owned
    char* value = nullptr;     // the authorisation value, owned; a secret: never logged or shown
    int32_t holders = 0;
};

// A new credential with copies of both texts (null gives ""), From null.  The
// caller holds it once.
Credential* CrudNewCredential(const char* scheme, const char* value);
// One more holder (a request, a prompt waiting to retry).  Answers the credential.
Credential* CrudHoldCredential(Credential* credential);
// Lets go of one hold; the last one frees the credential and its texts.  The
// default credential and null are ignored.
void CrudFreeCredential(Credential* credential);

// Registers the credential for the directory of the URL (the URL up to the
// last '/' of its path), taking over the caller's hold.  A directory already
// registered (the same scheme, host and port, the same directory without
// case) gets the new credential in place of its old one.  Answers the
// credential.
Credential* CrudAddCredential(const char* url, Credential* credential);
// The credential for the URL: of the registered directories whose scheme,
// host and port equal the URL's (scheme and host without case) and under
// which its path lies at a '/' boundary (compared without case), the longest;
// among equal ones the first registered.  The default credential when none
// matches or for null.  The answer is borrowed: hold it to keep it past the
// next change of the registry.
Credential* CrudFindCredential(const char* url);
// From null, scheme and value "": never freed.
Credential* CrudDefaultCredential();
// Forgets every registered credential (those still held by requests live on
// until they end); the default credential stays.  Stored passwords are then
// asked for again.
void CrudFreeCredentials();

// The key the store's cache files a reply under: the credential's id (0 for null).
StoreCacheKey CrudCredentialKey(const Credential* credential);
