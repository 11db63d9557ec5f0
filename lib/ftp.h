// The FTP client: requests for "ftp://" URLs (RFC 959).  It logs in
// anonymously, switches to binary transfers and passive mode, and then
// retrieves a file (a retrieve request), stores the request's body document
// (an update) or deletes a file (a delete).  A retrieval refused because the
// path names a directory lists the directory instead, as a page of links.
// A reply that does not match what the step expects ends the request with a
// page that shows the server's reply.
//
// Two connections: the control connection to port 21 and, for each
// transfer, a data connection to the port the passive-mode reply names, on
// the control connection's own peer (a reply that names another host is not
// followed).
#pragma once
#include <cstdint>
#include <string>

#include "lib/conntask.h"
#include "lib/crud.h"
#include "lib/ftplisting.h"
#include "lib/ftpreply.h"
#include "lib/store.h"
#include "lib/tasks.h"

constexpr uint16_t FTP_PORT = FTP_DEFAULT_PORT;

// Serves the request whose URL is "ftp://" followed by `rest` (host, then
// path).  0 when the FTP task has been attached to the request; an error page
// without any connection for a URL that cannot be sent (no host, control
// characters), a kind other than retrieve, update and delete, or an update
// without a document.
StoreId FtpStart(Crud* request, const char* rest);

// Reads the lines of the connection until a reply is complete (an FTP or an
// SMTP reply, lib/ftpreply.h): true then, false while it waits for more.
// Each line goes into the status text (SOCK_STATUS_SIZE bytes, or null).
// A closed or failed connection completes the reply with digit 0.
bool FtpReadReply(ConnTask* conn, FtpReply* reply, char* status);

// The page of a refusal: the reply's line as its title ("the server closed
// the connection" when it has none) and its lines below.
StoreId FtpReplyPage(const FtpReply& reply);

struct FtpTask : Task {
    // A task under the root with its control connection (echo on) to the
    // host, "name" or "name:port" as FtpSplitUrl gives it.
    FtpTask(Crud* request, const std::string& host, const std::string& path);
    // Both connections go with the task (the control one is
    // closed without QUIT), an unfinished document is abandoned.
    ~FtpTask() override;
    // The login and each command wait for their reply; then the
    // transfer moves data and reads the closing reply.
    int Step() override;

    enum State { CONNECTING, GREETING, USER, PASS, TYPE, PASV, CWD, TRANSFER, DELE };

    Crud* request;
    ConnTask* control;
    ConnTask* data = nullptr;  // of the transfer under way
    std::string host;          // as the URL names it: the name, and the port when given
    std::string path;          // decoded, beginning with '/'
    State state = CONNECTING;
    int expected = 2;          // the first digit the reply awaited must have
    FtpReply reply;
    FtpTransfer transfer;
    bool listing = false;      // the retrieval was refused: the directory is listed
    bool begun = false;        // the reply document has been begun
    FtpListing page;
    StoreWriter writer;
    StoreReader* upload = nullptr;  // the document being stored
    uint32_t uploadLeft = 0;
    uint64_t dataBytes = 0;
    char line[CONN_BUFFER_SIZE];
};
