// Reads arbitrary bytes as an FTP server's control connection delivers them
// (line by line) and as the names of a directory listing: replies complete
// where they should and keep their text within its limit, a passive reply
// never sends the data connection anywhere but to the peer, and every name
// the listing links to splits back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/ftplisting.h"
#include "lib/ftpreply.h"
#include "lib/store.h"
#include "tests/fuzz/fuzztext.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool HasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

void ReadReplies(const std::vector<std::string>& lines) {
    const uint32_t peer = 0x7F000001;
    FtpReply reply;
    FtpTransfer transfer;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        bool ended = i + 1 == lines.size();
        bool complete = FtpReplyTake(&reply, line.c_str(), ended);
        Check(complete == reply.complete && (complete || !ended));
        Check(reply.text.size() <= FTP_REPLY_TEXT_MAX);
        if (complete) {
            Check(reply.digit >= 0 && reply.digit <= 9 && reply.code >= 0 && reply.code <= 999);
            Check(reply.open.empty());
            Check(reply.line == line || (ended && reply.line.empty() && reply.digit == 0));
            if (FtpTransferReply(&transfer, reply) == FTP_TRANSFER_FAILED) transfer = FtpTransfer{};
        }
        if (line.size() % 7 == 0) FtpTransferDataEnd(&transfer);
        uint32_t address = 0;
        uint16_t port = 0;
        if (FtpReadPassive(line.c_str(), peer, &address, &port)) Check(address == peer && port != 0);
    }
}

void ListNames(const std::vector<std::string>& lines) {
    std::string host, path;
    if (!FtpSplitUrl(lines[0].c_str(), &host, &path)) {
        host = "h";
        path = "/d/";
    }
    Check(!HasControl(host) && !HasControl(path) && !host.empty() && path[0] == '/');
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& name = lines[i];
        StoreWriter* w = StoreCreate(200, "text/html");
        FtpListing listing;
        FtpListingBegin(&listing, w, host.c_str(), path.c_str());
        FtpListingEntry(listing, w, name.c_str());
        FtpListingEnd(w);
        std::string page = fuzztext::Page(w);
        if (HasControl(name) || host.find_first_of("&<>\"%/") != std::string::npos) continue;
        // The link's value: escaped only where a '&' stood.
        size_t start = page.find("<LI><A HREF=\"ftp://");
        Check(start != std::string::npos);
        start += 19;
        size_t end = page.find('"', start);
        Check(end != std::string::npos);
        std::string value = page.substr(start, end - start), url;
        for (size_t p = 0; p < value.size(); ++p) {
            url += value[p];
            if (value.compare(p, 5, "&amp;") == 0) p += 4;
        }
        std::string backHost, backPath;
        Check(FtpSplitUrl(url.c_str(), &backHost, &backPath));
        Check(backHost == host && backPath == (listing.dir == "/" ? "/" : listing.dir + "/") + name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines = fuzztext::Lines(std::string(reinterpret_cast<const char*>(data), size), 32);
    ReadReplies(lines);
    ListNames(lines);
    return 0;
}
