#include "lib/ftpreply.h"

#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasCode(const char* line) { return IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]); }

void Complete(FtpReply* reply, const char* line) {
    reply->complete = true;
    reply->line = line;
    reply->digit = IsDigit(line[0]) ? line[0] - '0' : 0;
    reply->code = HasCode(line) ? (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0') : 0;
    reply->open.clear();
}

// Takes one line of the reply; true when it is the final one.
bool TakeLine(FtpReply* reply, const char* line) {
    if (reply->text.size() < FTP_REPLY_TEXT_MAX) {
        reply->text += '\n';
        reply->text.append(line, strnlen(line, FTP_REPLY_TEXT_MAX - reply->text.size()));
    }
    if (!reply->open.empty()) {
        // RFC 959: only the code followed by a blank closes; the line end
        // counts as a blank, since the trailing one was taken off.
        if (std::strncmp(line, reply->open.c_str(), 3) == 0 && (line[3] == ' ' || line[3] == '\0')) {
            Complete(reply, line);
            return true;
        }
        return false;
    }
    if (!IsDigit(line[0])) return false;
    if (HasCode(line) && line[3] == '-') {
        reply->open.assign(line, 3);
        return false;
    }
    // The fourth character is read only when there are three before it.
    if (std::strlen(line) >= 4 && line[3] == '-') return false;
    Complete(reply, line);
    return true;
}

}  // namespace

void FtpReplyClear(FtpReply* reply) { *reply = FtpReply{}; }

bool FtpReplyTake(FtpReply* reply, const char* line, bool ended) {
    if (reply->complete) FtpReplyClear(reply);
    if (!line) line = "";
    if (*line || !ended) {
        if (TakeLine(reply, line)) return true;
    }
    // A closed connection ends the reply wherever it stands.
    if (ended) Complete(reply, "");
    return ended;
}

FtpTransferState FtpTransferStateOf(const FtpTransfer& transfer) {
    if (transfer.failed) return FTP_TRANSFER_FAILED;
    if (transfer.started && transfer.replied && transfer.dataEnded) return FTP_TRANSFER_FINISHED;
    return FTP_TRANSFER_RUNNING;
}

FtpTransferState FtpTransferReply(FtpTransfer* transfer, const FtpReply& reply) {
    if (reply.digit == 1) {
        transfer->started = true;
    } else if (reply.digit == 2 && transfer->started) {
        transfer->replied = true;
    } else {
        transfer->failed = true;
    }
    return FtpTransferStateOf(*transfer);
}

FtpTransferState FtpTransferDataEnd(FtpTransfer* transfer) {
    transfer->dataEnded = true;
    return FtpTransferStateOf(*transfer);
}

bool FtpReadPassive(const char* line, uint32_t peer, uint32_t* address, uint16_t* port) {
    if (!line || !HasCode(line)) return false;
    // RFC 1123 section 4.1.2.6: the numbers are found by scanning for them,
    // since servers differ in the text around them.
    for (const char* p = line + 3; *p; ++p) {
        if (!IsDigit(*p) || IsDigit(p[-1])) continue;
        unsigned numbers[6];
        const char* q = p;
        int n = 0;
        for (; n < 6; ++n) {
            if (!IsDigit(*q)) break;
            unsigned value = 0;
            for (; IsDigit(*q); ++q) {
                value = value * 10 + static_cast<unsigned>(*q - '0');
                if (value > 255) break;
            }
            if (value > 255) break;
            numbers[n] = value;
            if (n < 5) {
                if (*q != ',') break;
                ++q;
            }
        }
        if (n < 6) continue;
        uint16_t found = static_cast<uint16_t>(numbers[4] << 8 | numbers[5]);
        if (found == 0) return false;
        *address = peer;
        *port = found;
        return true;
    }
    return false;
}
