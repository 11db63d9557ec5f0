// The local back-end: requests for names without "://", that is local files
// and folders.  Every request is answered at once with a small document that
// carries a status (a file, a listing, a confirmation or an error page); none
// raises anything or shows a box.
//
// A folder that holds a Sitebox manifest ("document.qdx") is a Sitebox folder:
// a retrieve of it answers the manifest, a listing types it
// "application/x-pelidoc", a publish bundle may be unpacked into it, and
// deleting it removes its files first.
//
// The folder listing "application/x-pelibrowse": one line per entry the
// platform lists (names beginning with '.' too), each "TYPE NAME\n": a
// Sitebox folder "application/x-pelidoc", another folder
// "application/x-pelidir", a file its type by extension ("*/*" when the table
// has none).  Readers split a line at its first blank.  A name holding a line
// end cannot stand in a line and is left out.
//
// The publish bundle "application/x-peliwad": parts with nothing between
// them, each the header lines "Content-Name: ", "Content-Type: " and
// "Content-Length: " (names without case, lines ended by CR LF or LF), an
// empty line, then exactly that many bytes.
#pragma once

#include "lib/crud.h"
#include "lib/form.h"
#include "lib/store.h"

// Serves the request by its kind: retrieve, store, delete, browse, make folder.
StoreId localcrud(Crud* request);

// The file (a regular file only: devices, FIFOs and the like are refused), a
// Sitebox folder's manifest, or an HTML listing of a folder; a missing file
// gives a 404 page whose writable flag says whether it could be made.  With a
// form list the file must be an image map ("application/x-pelimap") and the
// list one "x,y" click, answered by LocalImageMap.
StoreId LocalRetrieve(const char* path, const NameValueList* form, bool headOnly);
// Stores the body document at the path through a new file beside it renamed
// into place, so a failed store leaves the old file whole and answers an
// error page; a publish bundle is unpacked into the folder of that name.
StoreId LocalStore(const char* path, StoreId body);
// Writes the bundle's parts into the existing folder.  A part's name must be
// a relative path of plain components (none empty, "." or ".."; no '\\' or
// control byte) that meets no symbolic link on disk, in a folder that exists;
// each part goes through a new file renamed into place.  A part refused or
// not written makes the answer the error page naming every part that was not
// written.
StoreId LocalUnpackWad(const char* folder, StoreReader* bundle);
// Removes a Sitebox folder's files and then the folder, else an empty folder,
// else a file.
StoreId LocalDelete(const char* path);
// The application/x-pelibrowse listing of the folder.  The name "\tDesktop"
// gives an empty listing: this platform has no desktop folder.
StoreId LocalBrowse(const char* path);
StoreId LocalMkdir(const char* path);
// The target of the first "rect" line of the map whose rectangle holds the
// point (right and bottom edges outside), else of the last "default" line,
// resolved against the map's URL: a redirect, or 204 without a target.
StoreId LocalImageMap(const char* mapUrl, StoreId map, int x, int y);
// A "text/html" page with the status: the title as its head, then the message
// with the path (HTML-escaped) in place of its "%s".
StoreId LocalStatusPage(int status, const char* title, const char* format, const char* path);

// The path of a folder's "document.qdx" when the path is a folder holding
// one, else null.  Valid until the next call.
const char* LocalSiteboxManifest(const char* path);
// For a file in a Sitebox folder: its folder with the trailing separator,
// else null.  Valid until the next call.
const char* LocalMappedName(const char* path);

// The HTML listing lines of a folder (names beginning with '.' left out),
// and its application/x-pelibrowse lines, into the writer.
void LocalListDirHtml(const char* folder, StoreWriter* writer);
void LocalListDirBrowse(const char* folder, StoreWriter* writer);
// Removes every entry of the folder that is not a folder, then the folder;
// 0 when the folder is gone.
int LocalRemoveDirFiles(const char* folder);
// Puts the two values in order.
void LocalSortPair(int* a, int* b);
