/*
 * Answers requests on local paths by reading, writing, listing or removing files and building a
 * stored reply document for the result. localcrud picks the operation by request kind, and the
 * operations report success or failure as a small HTML status page. A folder holding a manifest
 * file is treated as one document: retrieving it yields the manifest, deleting it removes its
 * files too, and a bundle body is unpacked into it. A retrieve with form fields is accepted only
 * for image maps, where the click is resolved to a redirect. The two file-level strings back
 * returned pointers, so a result must be used or copied before the same lookup runs again.
 */
#include "lib/xlocal/localcrud.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "lib/mime.h"
#include "lib/respages.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/names.h"
#include "plat/replace.h"

namespace {

constexpr const char* MANIFEST_NAME = "document.qdx";
// A bundle header or a map line longer than this is not read as one: a cut
// name would name another file.
constexpr size_t LINE_LIMIT = 4096;

// Holds the last result of LocalSiteboxManifest; the next call that finds a folder overwrites it.
// g_mapped does the same for LocalMappedName.
std::string g_manifest;
std::string g_mapped;

// The next line without its line end and trailing white space; false at the
// end.  A line longer than the limit, or holding a NUL (which would cut it
// short as text), is read to its end and marked unreadable.
bool ReadLine(StoreReader* reader, std::string* line, bool* unreadable) {
    line->clear();
    *unreadable = false;
    int c = StoreReaderGetc(reader);
    // Only an end met before any character ends the reading; a last line without a line end is
    // still returned.
    if (c < 0) return false;
    for (; c >= 0 && c != '\n'; c = StoreReaderGetc(reader)) {
        // Reading goes on to the line end even when the line is spoiled, so that the next call
        // starts on a fresh line and not in the middle of this one.
        if (c == 0 || line->size() >= LINE_LIMIT)
            *unreadable = true;
        else
            *line += static_cast<char>(c);
    }
    while (!line->empty() && (line->back() == ' ' || (line->back() >= '\t' && line->back() <= '\r'))) line->pop_back();
    return true;
}

// A decimal number as "%d" reads it: blanks, a sign, digits; null when there
// are no digits or the number is out of range.
const char* ReadInt(const char* p, int* out) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return nullptr;
    *out = static_cast<int>(v);
    return end;
}

// "x,y", the rest of the text ignored.
bool ReadPoint(const char* text, int* x, int* y) {
    // "12,34" gives 12 and 34; "12 ,34" fails because the comma must follow the first number
    // directly.
    const char* p = text ? ReadInt(text, x) : nullptr;
    return p && *p == ',' && ReadInt(p + 1, y);
}

// Fills in the first %s by hand instead of through printf, so that the path can be escaped for
// HTML on its way out. A format without %s is written as it stands and the path is not shown.
void PutMessage(StoreWriter* w, const char* format, const char* path) {
    const char* mark = std::strstr(format, "%s");
    if (!mark) {
        StoreWriterPuts(w, format);
        return;
    }
    StoreWriterWrite(w, static_cast<int32_t>(mark - format), format);
    StorePutEscaped(w, path);
    StoreWriterPuts(w, mark + 2);
}

StoreId StatusPage(int status, const char* title, const char* format, const char* path,
                   const std::vector<std::string>& notWritten = {}) {
    StoreWriter w;
    StoreWriterBegin(&w, status, "text/html");
    StorePutHead(&w, title);
    PutMessage(&w, format, path);
    // Used for bundles: each part that did not reach the disk is named, so the reader knows which
    // files to send again.
    for (const std::string& name : notWritten) {
        StoreWriterPuts(&w, "<BR>\nnot written: ");
        StorePutEscaped(&w, name.empty() ? "(a part without a name)" : name.c_str());
    }
    StorePutTail(&w);
    return StoreWriterFinish(&w);
}

// Puts the name into an HREF value: encoded as a link, then escaped as text.
void PutHref(StoreWriter* w, const char* name) { StorePutEscaped(w, UrlEncodeName(name).c_str()); }

StoreId ListingPage(const char* path) {
    StoreWriter w;
    StoreWriterBegin(&w, 200, "text/html");
    StoreWriterPuts(&w, "<HEAD><TITLE>\ndirectory listing of '");
    StorePutEscaped(&w, path);
    StoreWriterPuts(&w, "'</TITLE><BASE HREF=\"");
    PutHref(&w, path);
    // The made-up last component makes relative links resolve inside the folder: with the base
    // /docs/listing, a.html becomes /docs/a.html and ".." leads to the parent.
    StoreWriterPuts(&w, "/listing\"></HEAD><BODY>\n<H1>listing of ");
    StorePutEscaped(&w, path);
    StoreWriterPuts(&w, ":</H1><HR>Listing for <A HREF=\"..\">parent</A><BR>\n");
    LocalListDirHtml(path, &w);
    StoreWriterPuts(&w, "<HR></BODY>\n");
    return StoreWriterFinish(&w);
}

StoreId MissingPage(const char* path) {
    StoredDocInfo info;
    info.status = 404;
    info.type = "text/html";
    // Even a missing file is marked writable when its folder is, which tells the receiver that the
    // name could be created.
    info.flags = NameDirWritable(path) ? STORE_WRITABLE : 0;
    info.name = LocalMappedName(path);
    StoreWriter w;
    StoreWriterBeginFrom(&w, info);
    StorePutHead(&w, "Retrieve Failed");
    PutMessage(&w, "couldn't find %s", path);
    StorePutTail(&w);
    return StoreWriterFinish(&w);
}

// Takes over the open writer: it is either abandoned or finished here, and the caller must not
// touch it afterwards. The finished document is the map that LocalImageMap then reads. The form
// must hold exactly one entry, whose value is the point as "x,y".
StoreId MapClick(const char* path, StoreWriter* w, const NameValueList* form) {
    int x, y;
    if (!form || form->count != 1 || !ReadPoint(form->entries[0].value, &x, &y)) {
        StoreWriterAbandon(w);
        return StoreErrorPage("bad mapping args");
    }
    return LocalImageMap(path, StoreWriterFinish(w), x, y);
}

// Accepts only names that can be joined below a folder without climbing out: img/a.gif passes,
// while /a, ../a, a//b and a/ are refused. Each component is checked by itself, so a trailing
// separator fails as an empty last one.
bool PlainRelativeName(const std::string& name) {
    if (name.empty() || name[0] == NAME_SEPARATOR) return false;
    if (StrHasControl(name) || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        size_t end = name.find(NAME_SEPARATOR, start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Every folder on the way from the target folder to the part is a real
// folder, not a link that could lead out of it, and the part itself is no link.
bool PathStaysInside(const std::string& folder, const std::string& name) {
    struct stat st;
    // lstat does not follow links, so a link to a folder fails S_ISDIR here. A folder that does
    // not exist fails as well: for img/a.gif, img must already be there, as unpacking makes no
    // subfolders.
    for (size_t end = name.find(NAME_SEPARATOR); end != std::string::npos; end = name.find(NAME_SEPARATOR, end + 1))
        if (lstat(NameJoinString(folder, name.substr(0, end)).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // A target that does not exist yet is fine; only an existing link is refused.
    return lstat(NameJoinString(folder, name).c_str(), &st) != 0 || !S_ISLNK(st.st_mode);
}

// What the header lines of one part have said so far. It is replaced by a fresh one after each
// part, so nothing carries over to the next.
struct BundlePart {
    std::string name, type;
    uint64_t length = 0;
    bool seen = false;     // a header line of it has been read
    bool badName = false;  // its line could not be read whole
    bool badLength = false;
};

// NOT_WRITTEN means the part's bytes were still read past, so the next part can follow; CUT means
// the bundle ended inside the part and reading must stop.
enum class PartOutcome { WRITTEN, NOT_WRITTEN, CUT };

// Reads count bytes into the file (null: reads past them).  False when the
// bundle ends first; *written false when a write fell short.
bool CopyPart(StoreReader* bundle, uint64_t count, FILE* out, bool* written) {
    char block[4096];
    while (count > 0) {
        // The count is limited to the block size before it is narrowed, so a 64-bit length cannot
        // overflow the 32-bit request.
        int32_t want = static_cast<int32_t>(count < sizeof block ? count : sizeof block);
        int32_t got = StoreReaderRead(bundle, want, block);
        if (got <= 0) return false;
        // After a short write the loop keeps reading without writing, which leaves the reader at
        // the next part's headers.
        if (out && *written && std::fwrite(block, 1, static_cast<size_t>(got), out) != static_cast<size_t>(got))
            *written = false;
        count -= static_cast<uint64_t>(got);
    }
    return true;
}

PartOutcome UnpackPart(const std::string& folder, const BundlePart& part, StoreReader* bundle) {
    // The name is checked before anything is opened. A bad name only turns writing off; the bytes
    // must still be consumed below.
    bool written = !part.badName && PlainRelativeName(part.name) && PathStaysInside(folder, part.name);
    std::string target = NameJoinString(folder, part.name);
    PlatReplacement file;
    written = written && PlatReplaceBegin(&file, target.c_str(), 0666);
    // A part cut short returns before the commit, so an incomplete file is not put in place.
    if (!CopyPart(bundle, part.length, written ? file.file : nullptr, &written)) return PartOutcome::CUT;
    if (!written || !PlatReplaceCommit(&file)) return PartOutcome::NOT_WRITTEN;
    NameSetFileType(target.c_str(), part.type.c_str());
    return PartOutcome::WRITTEN;
}

bool ReadLength(const char* text, uint64_t* out) {
    uint64_t n = 0;
    if (!*text) return false;
    for (const char* p = text; *p; ++p) {
        // The bound is tested before multiplying, so n * 10 + 9 still fits in 64 bits. Signs,
        // blanks and other characters are refused, and the output is left alone on failure.
        if (*p < '0' || *p > '9' || n > (UINT64_MAX - 9) / 10) return false;
        n = n * 10 + static_cast<uint64_t>(*p - '0');
    }
    *out = n;
    return true;
}

void RemoveFileEntry(void*, const char* name) {
    // The name is relative to the folder being walked, which is the current directory during the
    // call. Subfolders are spared, and with them the "." and ".." entries that the walk also
    // lists.
    if (!fsys_isdir(name)) NameRemove(name);
}

void HtmlEntry(void* arg, const char* name) {
    // Leaves out hidden files along with the "." and ".." entries.
    if (name[0] == '.') return;
    auto* w = static_cast<StoreWriter*>(arg);
    StoreWriterPuts(w, "<A HREF=\"");
    PutHref(w, name);
    StoreWriterPuts(w, "\">");
    StorePutEscaped(w, name);
    StoreWriterPuts(w, "</A><BR>\n");
}

void BrowseEntry(void* arg, const char* name) {
    // The browse format has one entry per line, so a name holding a line break would be read as
    // more than one entry.
    if (std::strpbrk(name, "\r\n")) return;
    // A folder is reported as a document when it holds a manifest and as a plain folder otherwise.
    // The bare name is enough for these tests because the walked folder is current.
    const char* type = !fsys_isdir(name)           ? MimeTypeOfName(name)
                       : LocalSiteboxManifest(name) ? "application/x-pelidoc"
                                                    : "application/x-pelidir";
    StoreWriterPrintf(static_cast<StoreWriter*>(arg), "%s %s\n", type, name);
}

}  // namespace

StoreId localcrud(Crud* request) {
    const char* path = CrudTarget(request);
    switch (request->kind) {
        case CRUD_UPDATE: return LocalStore(path, request->body);
        case CRUD_RETRIEVE: return LocalRetrieve(path, request->form, request->flags & CRUD_HEAD_ONLY);
        case CRUD_DELETE: return LocalDelete(path);
        case CRUD_BROWSE: return LocalBrowse(path);
        case CRUD_MKDIR: return LocalMkdir(path);
        default: return StoreErrorPage("unknown crud type in localcrud");
    }
}

StoreId LocalRetrieve(const char* path_in, const NameValueList* form, bool headOnly) {
    std::string path = path_in ? path_in : "";
    // This comes before the folder tests, so a form sent to a folder or an ordinary file gets the
    // 501 page and no listing or document.
    if (form && !StrIPrefix("application/x-pelimap", MimeTypeOfName(path.c_str())))
        return LocalStatusPage(501, "No local form submission or searching",
                               "can't submit forms or search locally (yet!)", path.c_str());
    // The manifest takes the folder's place from here on, so type, size, dates and writability are
    // those of the manifest file. The path is copied because the returned pointer is only good
    // until the next lookup.
    if (const char* manifest = LocalSiteboxManifest(path.c_str()))
        path = manifest;
    else if (fsys_isdir(path.c_str()))
        return ListingPage(path.c_str());

    struct stat st;
    FILE* f = NameOpenRegular(path.c_str(), &st);
    if (!f) {
        // The open gives null for any failure, so the path is tested again to tell a missing file
        // (404) from one that exists but is unreadable or not a regular file (403).
        bool missing = stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
        return missing ? MissingPage(path.c_str())
                       : LocalStatusPage(403, "Retrieve Failed", "couldn't read %s", path.c_str());
    }
    const char* type = MimeTypeOfName(path.c_str());
    StoredDocInfo info;
    info.status = 200;
    info.type = type;
    // The length field has 32 bits: a file of 5,000,000,000 bytes is announced as 4,294,967,295
    // instead of wrapping to a small number.
    info.length = st.st_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(st.st_size);
    info.date = static_cast<uint32_t>(std::time(nullptr));
    info.modified = static_cast<uint32_t>(st.st_mtime);
    info.flags = NameIsWritable(path.c_str()) ? STORE_WRITABLE : 0;
    info.name = LocalMappedName(path.c_str());
    StoreWriter w;
    StoreWriterBeginFrom(&w, info);
    StoreTrace("content-type: %s (%s)\n", type, path.c_str());
    // Headers are complete at this point, so a HEAD request stops before the body is copied, and
    // before a map click would be worked out.
    if (headOnly) {
        std::fclose(f);
        return StoreWriterFinishHead(&w);
    }
    StoreWriterCopyFrom(&w, f);
    std::fclose(f);
    if (form && StrIPrefix("application/x-pelimap", type)) return MapClick(path.c_str(), &w, form);
    return StoreWriterFinish(&w);
}

StoreId LocalStore(const char* path, StoreId body) {
    StoreReader reader;
    StoreReaderOpenId(&reader, body);
    const char* type = StoreDocType(&reader);
    if (StrIPrefix("application/x-peliwad", type)) {
        bool exists = NameExists(path);
        // An existing path is unpacked into only when it is a folder with a manifest; an ordinary
        // file or folder is left untouched.
        if (exists && !LocalSiteboxManifest(path)) return LocalStatusPage(403, "Create Failed", "%s already exists", path);
        if (!exists) NameMkdir(path);
        // The outcome of the mkdir is judged here by whether the folder is now there.
        if (!fsys_isdir(path)) return LocalStatusPage(403, "Create Failed", "can't create %s", path);
        return LocalUnpackWad(path, &reader);
    }
    // A body that cannot be read must not replace the file with nothing.
    PlatReplacement file;
    if (!reader.open || !PlatReplaceBegin(&file, path, 0666))
        return LocalStatusPage(500, "Update Failed", "couldn't write %s", path);
    // The commit is tried only once the whole body has been copied, so a failed read or write does
    // not reach it.
    if (StoreReaderCopyTo(&reader, file.file) < 0 || !PlatReplaceCommit(&file))
        return LocalStatusPage(403, "Update Failed", "couldn't write %s", path);
    NameSetFileType(file.path.c_str(), type);
    return LocalStatusPage(206, "Success", "%s modified", path);
}

// Reads a sequence of parts, each made of header lines, a blank line and exactly as many bytes as
// Content-Length says. With a length of 10, UnpackPart takes 10 bytes after the blank line and the
// next line read belongs to the following part. One part failing does not stop the others; the
// failures are gathered and reported together.
StoreId LocalUnpackWad(const char* folder_in, StoreReader* bundle) {
    std::string folder = folder_in ? folder_in : "";
    std::vector<std::string> notWritten;
    BundlePart part;
    std::string line;
    bool unreadable;
    while (ReadLine(bundle, &line, &unreadable)) {
        if (line.empty()) {
            if (!part.seen) continue;  // a blank line between parts holds nothing
            if (part.badLength) break;  // where its bytes end is not known: nothing after can be read
            PartOutcome outcome = UnpackPart(folder, part, bundle);
            if (outcome != PartOutcome::WRITTEN) notWritten.push_back(part.name);
            // Resetting before the CUT test keeps a cut part, already listed above, from being
            // listed again after the loop.
            part = BundlePart();
            if (outcome == PartOutcome::CUT) break;
            continue;
        }
        if (const char* v = StrIPrefix("Content-Name: ", line.c_str())) {
            part.name = v;
            // A spoiled name is kept for the report, but the flag stops it from being used as a
            // file name.
            part.badName = unreadable;
        } else if (const char* v = StrIPrefix("Content-Type: ", line.c_str())) {
            part.type = v;
        } else if (const char* v = StrIPrefix("Content-Length: ", line.c_str())) {
            // A part without this line keeps the length 0 and is written as an empty file.
            part.badLength = unreadable || !ReadLength(v, &part.length);
        } else {
            // Other header lines are ignored and do not by themselves start a part.
            continue;
        }
        part.seen = true;
    }
    // A part whose headers were read but whose bytes were not is cut off.
    if (part.seen) notWritten.push_back(part.name);
    if (!notWritten.empty())
        return StatusPage(500, "Update Failed", "couldn't write, %s has become corrupted", folder.c_str(), notWritten);
    return LocalStatusPage(206, "Success", "%s modified", folder.c_str());
}

StoreId LocalDelete(const char* path) {
    // Tries three ways in turn: a folder with a manifest is emptied of its files and removed,
    // another folder is removed only if it is empty, and the rest is unlinked as a file.
    bool done = (LocalSiteboxManifest(path) && LocalRemoveDirFiles(path) == 0) ||
                (fsys_isdir(path) && NameRmdir(path) == 0) || NameRemove(path) == 0;
    return done ? LocalStatusPage(205, "Success", "%s deleted", path)
                : LocalStatusPage(403, "Failure", "couldn't delete %s", path);
}

StoreId LocalBrowse(const char* path) {
    // This special name is no real folder; it is answered with an empty listing and status 200.
    bool desktop = path && std::strcmp(path, "\tDesktop") == 0;
    if (!desktop && !fsys_isdir(path)) return LocalStatusPage(403, "Browse Failed", "couldn't browse %s", path);
    StoreWriter w;
    StoreWriterBegin(&w, 200, "application/x-pelibrowse");
    if (!desktop) LocalListDirBrowse(path, &w);
    return StoreWriterFinish(&w);
}

StoreId LocalMkdir(const char* path) {
    if (NameExists(path)) return LocalStatusPage(403, "Create Failed", "%s already exists", path);
    NameMkdir(path);
    // Success is judged by whether the path exists after the attempt.
    return NameExists(path) ? LocalStatusPage(201, "Success", "%s created", path)
                            : LocalStatusPage(403, "Create Failed", "can't create %s", path);
}

// Reads lines of the form "rect target x,y x,y" and "default target". The first rectangle holding
// the point ends the search and overrides a default read earlier; otherwise the last default
// counts. Lines that cannot be parsed are skipped.
StoreId LocalImageMap(const char* mapUrl, StoreId map, int x, int y) {
    std::string target;
    StoreReader* reader = StoreOpen(map, nullptr);
    std::string line;
    bool unreadable;
    while (reader && ReadLine(reader, &line, &unreadable)) {
        if (unreadable) continue;
        if (const char* rest = StrIPrefix("rect ", line.c_str())) {
            const char* blank = std::strchr(rest, ' ');
            int v[4];
            const char* p = blank ? ReadInt(blank + 1, &v[0]) : nullptr;
            p = p && *p == ',' ? ReadInt(p + 1, &v[1]) : nullptr;
            p = p ? ReadInt(p, &v[2]) : nullptr;
            p = p && *p == ',' ? ReadInt(p + 1, &v[3]) : nullptr;
            if (!p) continue;
            // The corners may come in either order: 10,40 30,20 is sorted to x from 10 to 30 and y
            // from 20 to 40.
            LocalSortPair(&v[0], &v[2]);
            LocalSortPair(&v[1], &v[3]);
            // Left and top edges belong to the rectangle, right and bottom do not, so rectangles
            // that share an edge do not both claim a point on it.
            if (v[0] <= x && x < v[2] && v[1] <= y && y < v[3]) {
                target.assign(rest, blank);
                break;
            }
        } else if (const char* rest = StrIPrefix("default ", line.c_str())) {
            target = rest;
        }
    }
    StoreClose(reader);
    // With neither a hit nor a default, the click is answered without content instead of an error.
    if (target.empty()) return StoreNoContent();

    std::string base = mapUrl ? mapUrl : "";
    // Room for the target, the map's URL and the current folder a relative
    // map name is made absolute against.
    std::vector<char> out(target.size() + base.size() + PATH_MAX + 2);
    char frag[64];
    if (!UrlResolve(target.c_str(), base.c_str(), nullptr, out.data(), out.size(), frag, sizeof frag))
        return StoreNoContent();
    std::string result = out.data();
    // The fragment comes back apart from the resolved URL and has to be joined on again for the
    // redirect.
    if (frag[0]) result += std::string("#") + frag;
    StoreTrace("%s:%s -> %s\n", target.c_str(), base.c_str(), result.c_str());
    return StoreRedirect(result.c_str());
}

StoreId LocalStatusPage(int status, const char* title, const char* format, const char* path) {
    return StatusPage(status, title, format, path);
}

const char* LocalSiteboxManifest(const char* path) {
    if (!path || !fsys_isdir(path)) return nullptr;
    g_manifest = NameJoinString(path, MANIFEST_NAME);
    return NameExists(g_manifest.c_str()) ? g_manifest.c_str() : nullptr;
}

const char* LocalMappedName(const char* path) {
    if (!path) return nullptr;
    // Keeps the text before the last component; the result is that folder when it holds a
    // manifest, else null.
    std::string folder(path, NameLast(path));
    if (!NameExists(NameJoinString(folder, MANIFEST_NAME).c_str())) return nullptr;
    g_mapped = folder;
    return g_mapped.c_str();
}

void LocalListDirHtml(const char* folder, StoreWriter* writer) { NameWalkDir(folder, HtmlEntry, writer); }

void LocalListDirBrowse(const char* folder, StoreWriter* writer) { NameWalkDir(folder, BrowseEntry, writer); }

int LocalRemoveDirFiles(const char* folder) {
    NameWalkDir(folder, RemoveFileEntry, nullptr);
    // A subfolder, which RemoveFileEntry leaves in place, makes this fail, and the caller then
    // sees -1.
    return NameRmdir(folder);
}

void LocalSortPair(int* a, int* b) {
    if (*b < *a) {
        int t = *a;
        *a = *b;
        *b = t;
    }
}
