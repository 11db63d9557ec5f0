/*
 * Splits and checks the text of an ftp URL, and writes a directory as an HTML page of links. The
 * page is built in order: the begin step stores host and directory in the FtpListing, each entry
 * derives its link from them, and the end step closes the tags. Output goes straight to the
 * caller's writer, so entries are not collected first.
 */
#include "lib/ftplisting.h"

#include <cstring>

#include "lib/respages.h"
#include "lib/strings.h"
#include "lib/url.h"

namespace {

// The link to a path of the listed host, ready to stand in a quoted value.
void PutLink(StoreWriter* writer, const std::string& host, const std::string& path) {
    StoreWriterPuts(writer, "<A HREF=\"");
    // Percent-encoding covers only the path; escaping the whole URL afterwards also protects the
    // host part. The anchor stays open for the caller's text and closing tag.
    StorePutEscaped(writer, ("ftp://" + host + UrlEncodeName(path.c_str())).c_str());
    StoreWriterPuts(writer, "\">");
}

}  // namespace

bool FtpSplitUrl(const char* rest, std::string* host, std::string* path) {
    host->clear();
    path->clear();
    if (!rest) return false;
    const char* slash = std::strchr(rest, '/');
    // Cutting before decoding keeps a %2F inside the path: "joe:pw@host:2121/a%20b" ends as
    // "host:2121" and "/a b".
    std::string h = slash ? std::string(rest, static_cast<size_t>(slash - rest)) : std::string(rest);
    std::string p = slash ? UrlDecodeName(slash) : "/";
    // The user part is nobody's business: not the name server's, not the
    // page's.  It goes nowhere.
    if (size_t at = h.rfind('@'); at != std::string::npos) h.erase(0, at + 1);
    std::string name;
    uint16_t port = 0;
    // The path is checked after decoding, so an encoded %0D%0A is caught too. The outputs are
    // assigned only once both checks pass.
    if (!FtpSplitHost(h, &name, &port) || StrHasControl(p)) return false;
    *host = h;
    *path = p;
    return true;
}

bool FtpSplitHost(const std::string& host, std::string* name, uint16_t* port) {
    size_t colon = host.find(':');
    *name = host.substr(0, colon);
    *port = FTP_DEFAULT_PORT;
    if (colon != std::string::npos && !UrlParsePort(host.substr(colon + 1), port)) return false;
    return UrlHostIsValid(*name);
}

void FtpListingBegin(FtpListing* listing, StoreWriter* writer, const char* host, const char* path) {
    listing->host = host ? host : "";
    listing->dir = path && *path ? path : "/";
    if (listing->dir.size() > 1 && listing->dir.back() == '/') listing->dir.pop_back();
    std::string title = "ftp://" + listing->host + listing->dir;
    StoreWriterPuts(writer, "<HEAD><TITLE>");
    StorePutEscaped(writer, title.c_str());
    StoreWriterPuts(writer, "</TITLE>\n</HEAD><BODY><H1>");
    StorePutEscaped(writer, title.c_str());
    StoreWriterPuts(writer, "</H1>");
    // "/pub/docs" links up to "/pub"; for "/pub" the last slash is at 0, so no link is written.
    size_t last = listing->dir.rfind('/');
    if (last != std::string::npos && last > 0) {
        StoreWriterPuts(writer, "up to ");
        PutLink(writer, listing->host, listing->dir.substr(0, last));
        StoreWriterPuts(writer, "parent</A>directory\n");
    }
    StoreWriterPuts(writer, "<UL>");
}

void FtpListingEntry(const FtpListing& listing, StoreWriter* writer, const char* name) {
    // The root already ends in a slash; adding another would give "//name".
    std::string path = listing.dir == "/" ? "/" : listing.dir + "/";
    StoreWriterPuts(writer, "<LI>");
    PutLink(writer, listing.host, path + (name ? name : ""));
    StorePutEscaped(writer, name);
    StoreWriterPuts(writer, "</A>\n");
}

void FtpListingEnd(StoreWriter* writer) { StoreWriterPuts(writer, "</UL></BODY>"); }
