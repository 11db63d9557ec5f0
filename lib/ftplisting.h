// The FTP client's names and pages: the host and path of an "ftp://" URL,
// and the HTML page of links that lists a directory.
//
// Names in links are percent-encoded and the URL's path is decoded again
// (RFC 1738 section 3.2.2: an FTP server takes the path's bytes as they are),
// so a listed name with a blank or a '#' is fetched under its own name.
// Everything from the server is escaped on the page.
#pragma once
#include <string>

#include "lib/store.h"

// Splits the text after "ftp://" into the host (up to the first '/', all of
// it when there is none) and the path (the rest from that '/' on, decoded;
// "/" when there is none).  False, with both left empty, when the host is
// empty or either part holds a control character (below 0x20, or DEL), which
// would end or add a command on the control connection.
bool FtpSplitUrl(const char* rest, std::string* host, std::string* path);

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
