#include "lib/ftp.h"

#include <cstdio>

#include "lib/credential.h"
#include "lib/mailmsg.h"
#include "lib/mime.h"
#include "lib/respages.h"
#include "lib/sock.h"
#include "lib/webcrud.h"

namespace {

// Ends the task with the page; a document begun is given up.
int FinishWith(FtpTask* t, StoreId page) {
    StoreWriterAbandon(&t->writer);
    return TaskFinish(t, page);
}

int FinishWithError(FtpTask* t, const char* message) { return FinishWith(t, StoreErrorPage(message)); }

// The page of a failed data connection: a peer gone quiet says so.
int FinishWithDataError(FtpTask* t, const char* message) {
    return FinishWithError(t, ConnStalled(t->data) ? CONN_STALLED_TEXT : message);
}

int Send(FtpTask* t, FtpTask::State next, int expected, const std::string& command) {
    ConnWriteLine(t->control, command.c_str());
    t->state = next;
    t->expected = expected;
    return TaskContinue(t, t->result);
}

void DropData(FtpTask* t) {
    delete t->data;
    t->data = nullptr;
}

// The data connection to the port of the passive-mode reply, on the
// control connection's peer: retrieving reads it (by lines for a listing),
// storing writes it.
int OpenPassive(FtpTask* t) {
    uint32_t address = 0;
    uint16_t port = 0;
    uint32_t peer = SockPeerAddress(t->control->socket);
    if (!peer || !FtpReadPassive(t->reply.line.c_str(), peer, &address, &port))
        return FinishWith(t, FtpReplyPage(t->reply));
    DropData(t);
    t->data = new ConnTask(t, address, port, t->request->status);
    if (!t->listing) t->data->mode &= ~CONN_LINE;
    t->transfer = FtpTransfer{};
    if (t->request->kind == CRUD_UPDATE) return Send(t, FtpTask::TRANSFER, 1, "STOR " + t->path);
    return Send(t, FtpTask::TRANSFER, 1, t->listing ? std::string("NLST") : "RETR " + t->path);
}

// A refused retrieval may name a directory: its listing is asked for.
int RetryAsListing(FtpTask* t) {
    t->listing = true;
    DropData(t);
    return Send(t, FtpTask::CWD, 2, "CWD " + t->path);
}

void Begin(FtpTask* t) {
    if (t->begun) return;
    t->begun = true;
    if (t->listing) {
        StoreWriterBegin(&t->writer, 200, "text/html");
        FtpListingBegin(&t->page, &t->writer, t->host.c_str(), t->path.c_str());
    } else {
        StoreWriterBegin(&t->writer, 200, MimeTypeOfName(t->path.c_str()));
    }
}

int Complete(FtpTask* t) {
    if (t->request->kind == CRUD_UPDATE)
        return TaskFinish(t, StoreOkPage("%s updated on %s", t->path.c_str(), t->host.c_str()));
    Begin(t);
    if (t->listing) FtpListingEnd(&t->writer);
    return TaskFinish(t, StoreWriterFinish(&t->writer));
}

void DataEnded(FtpTask* t) {
    DropData(t);
    FtpTransferDataEnd(&t->transfer);
}

bool BeginUpload(FtpTask* t) {
    StoredDocInfo info;
    t->upload = StoreOpen(t->request->body, &info);
    if (!t->upload) return false;
    t->uploadLeft = info.length;
    t->data->mode |= CONN_SENDING;
    return true;
}

// Writes the document while the data connection has room, and closes the
// connection once every byte has left: only then does the server know the
// file is whole.  0 to wait, 1 after progress, or the finished step.
int SendUpload(FtpTask* t, bool* finished) {
    ConnTask* d = t->data;
    int wrote = ConnWriteFrom(d, t->upload, &t->uploadLeft);
    if (wrote < 0) {
        *finished = true;
        return FinishWithError(t, "couldn't read the document to send");
    }
    if (t->uploadLeft == 0) ConnFlush(d);
    if (!ConnConnected(d) || d->ended) {
        *finished = true;
        return FinishWithDataError(t, "the server did not take the whole document");
    }
    if (t->uploadLeft > 0 || ConnPending(d) > 0) return wrote;
    StoreClose(t->upload);
    t->upload = nullptr;
    DataEnded(t);
    return 1;
}

// Takes what the data connection has: 0 to wait, 1 after progress, or the
// finished step.
int MoveData(FtpTask* t, bool* finished) {
    ConnTask* d = t->data;
    if (!d || !d->connectEnded) return 0;
    if (!ConnIsOpen(d)) {
        *finished = true;
        return FinishWithError(t, "couldn't contact PASV");
    }
    if (t->request->kind == CRUD_UPDATE) return t->upload ? SendUpload(t, finished) : 0;
    if (d->mode & CONN_FAILED) {
        *finished = true;
        return FinishWithDataError(t, "the data connection failed");
    }
    if (t->listing) {
        bool any = false;
        while (ConnLineWaiting(d) && !ConnAtEnd(d)) {
            if (ConnTakeLine(d, t->line, sizeof t->line) > 0) {
                Begin(t);
                FtpListingEntry(t->page, &t->writer, t->line);
            }
            ++t->dataBytes;
            any = true;
        }
        if (ConnAtEnd(d)) DataEnded(t);
        return any || !t->data;
    }
    int32_t n = ConnRead(d, t->line, sizeof t->line);
    if (n > 0) {
        Begin(t);
        // A file the store cannot take (no disk, past 4 GiB) ends the transfer.
        if (StoreWriterWrite(&t->writer, n, t->line) < 0) {
            *finished = true;
            return TaskFinish(t, StoreWriterFinish(&t->writer));
        }
        t->dataBytes += static_cast<uint64_t>(n);
        HttpProgressText(d, 0, t->request->status);
        t->result = StoreWriterFlush(&t->writer);
        return 1;
    }
    if (n < 0) {
        *finished = true;
        return FinishWithDataError(t, "the data connection failed");
    }
    if (!ConnAtEnd(d)) return 0;
    DataEnded(t);
    return 1;
}

// The transfer ends well when the preliminary reply, the closing reply and
// the data connection's end have all come, in whatever order the two
// connections bring them.
int Transfer(FtpTask* t) {
    // After the closing reply the talk is over: only the data connection's
    // end is awaited, whatever the control connection does meanwhile.
    while (!t->transfer.replied && FtpReadReply(t->control, &t->reply, t->request->status)) {
        if (FtpTransferReply(&t->transfer, t->reply) == FTP_TRANSFER_FAILED) {
            if (t->request->kind == CRUD_RETRIEVE && !t->listing && !t->transfer.started) return RetryAsListing(t);
            return FinishWith(t, FtpReplyPage(t->reply));
        }
        if (t->request->kind == CRUD_UPDATE && t->transfer.started && !t->upload && t->data && !BeginUpload(t))
            return FinishWithError(t, "couldn't read the document to send");
    }
    bool finished = false;
    int moved = MoveData(t, &finished);
    if (finished) return moved;
    // The control connection is quiet while the data flows: that is no stall.
    if (moved) ConnMarkActive(t->control);
    if (FtpTransferStateOf(t->transfer) == FTP_TRANSFER_FINISHED) return Complete(t);
    return moved ? TaskContinue(t, t->result) : TaskWait(t, t->result);
}

// The reply awaited by every state but the transfer has come.
int Replied(FtpTask* t) {
    if (t->reply.digit != t->expected) return FinishWith(t, FtpReplyPage(t->reply));
    const Credential* cred = t->request->credential;
    switch (t->state) {
        case FtpTask::GREETING: return Send(t, FtpTask::USER, 3, "USER anonymous");
        case FtpTask::USER: {
            const char* from = cred && cred->from ? cred->from : SockDefaultFrom();
            if (!MailTextIsSafe(from)) return FinishWithError(t, "refused a mail address holding control characters");
            return Send(t, FtpTask::PASS, 2, std::string("PASS ") + from);
        }
        case FtpTask::PASS: return Send(t, FtpTask::TYPE, 2, "TYPE i");
        // A delete moves no data: no passive port is opened for it.
        case FtpTask::TYPE:
            if (t->request->kind == CRUD_DELETE) return Send(t, FtpTask::DELE, 2, "DELE " + t->path);
            return Send(t, FtpTask::PASV, 2, "PASV");
        case FtpTask::CWD: return Send(t, FtpTask::PASV, 2, "PASV");
        case FtpTask::PASV: return OpenPassive(t);
        case FtpTask::DELE: return TaskFinish(t, StoreOkPage("%s deleted on %s", t->path.c_str(), t->host.c_str()));
        default: return FinishWithError(t, "unexpected reply");
    }
}

}  // namespace

StoreId FtpStart(Crud* request, const char* rest) {
    std::string host, path;
    if (!FtpSplitUrl(rest, &host, &path)) return StoreErrorPage("bad ftp URL");
    switch (request->kind) {
        case CRUD_RETRIEVE:
        case CRUD_DELETE: break;
        case CRUD_UPDATE:
            if (!StoreFindById(request->body)) return StoreErrorPage("couldn't read the document to send");
            break;
        default: return StoreErrorPage("not supported over FTP");
    }
    request->task = new FtpTask(request, host, path);
    return 0;
}

bool FtpReadReply(ConnTask* conn, FtpReply* reply, char* status) {
    char line[CONN_BUFFER_SIZE];
    while (ConnLineWaiting(conn)) {
        bool broken = !ConnConnected(conn);
        int32_t n = broken ? 0 : ConnTakeLine(conn, line, sizeof line);
        if (broken) line[0] = '\0';
        if (n > 0 && status) std::snprintf(status, SOCK_STATUS_SIZE, "%.255s", line);
        if (FtpReplyTake(reply, line, broken || ConnAtEnd(conn))) {
            reply->stalled = broken && ConnStalled(conn);
            return true;
        }
    }
    return false;
}

StoreId FtpReplyPage(const FtpReply& reply) {
    const char* title = !reply.line.empty() ? reply.line.c_str()
                        : reply.stalled      ? CONN_STALLED_TEXT
                                             : "the server closed the connection";
    return StoreReplyErrorPage(title, reply.text.empty() ? nullptr : reply.text.c_str());
}

FtpTask::FtpTask(Crud* request_, const std::string& host_, const std::string& path_)
    : Task(nullptr), request(request_), host(host_), path(path_) {
    std::string name;
    uint16_t port = FTP_PORT;
    FtpSplitHost(host, &name, &port);
    control = new ConnTask(this, name.c_str(), port, request->status);
    control->mode |= CONN_ECHO;
}

FtpTask::~FtpTask() { StoreClose(upload); }

int FtpTask::Step() {
    if (state == CONNECTING) {
        if (!ConnConnected(control))
            return FinishWithError(this, "couldn't contact server");
        state = GREETING;
        expected = 2;
    }
    if (state == TRANSFER) return Transfer(this);
    if (FtpReadReply(control, &reply, request->status)) return Replied(this);
    return TaskWait(this, result);
}
