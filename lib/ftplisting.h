// The FTP client's names and pages: the host and path of an "ftp://" URL,
// and the HTML page of links that lists a directory.
//
// Names in links are percent-encoded and the URL's path is decoded again
// (RFC 1738 section 3.2.2: an FTP server takes the path's bytes as they are),
// so a listed name with a blank or a '#' is fetched under its own name.
// Everything from the server is escaped on the page.
#pragma once
#include <cstdint>
#include <string>

#include "lib/store.h"

// The control connection's port when a URL names none.
constexpr uint16_t FTP_DEFAULT_PORT = 21;

// Splits the text after "ftp://" into the host (up to the first '/', all of
// it when there is none, without a user part "user:password@", with its
// ":port" when it has one) and the path (the rest from that '/' on, decoded;
// "/" when there is none).  False, with both left empty, when the host name
// is empty or holds anything but letters, digits, '-' and '.', the port is
// not 1 to 65535, or the path holds a control character (below 0x20, or
// DEL), which would end or add a command on the control connection.
bool FtpSplitUrl(const char* rest, std::string* host, std::string* path);
// The name and port of a host as FtpSplitUrl gives it (FTP_DEFAULT_PORT
// when it names none); false when it is not such a host.
bool FtpSplitHost(const std::string& host, std::string* name, uint16_t* port);

// A listing page being written.
struct FtpListing {
    std::string host;
    std::string dir;  // the listed path, without a final '/' unless it is "/"
};

// Begins the page of the directory: title and heading "ftp://host/dir", a
// link up to the parent unless the directory is "/" or just below it, then
// the list.
void FtpListingBegin(FtpListing* listing, StoreWriter* writer, const char* host, const char* path);
// One item: the name, linked to "ftp://host/dir/name".
void FtpListingEntry(const FtpListing& listing, StoreWriter* writer, const char* name);
// Ends the list and the page.
void FtpListingEnd(StoreWriter* writer);
