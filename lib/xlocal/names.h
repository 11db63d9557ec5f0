// Name utilities: local paths and URLs.
//
// A name is a URL when NameIsUrl says so, otherwise a local path.  Both kinds
// use '/' as separator here, and both compare with case: local file names on
// this platform are case-sensitive, so folding them would name another file.
//
// Routines that fill a caller's buffer never cut a name to fit: a result that
// does not fit (with its NUL) is refused, the buffer is left holding "" and the
// answer says so, so that a cut name can never reach a file operation.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// NameTempFile, the one routine that makes temporary files, lives with the
// program's private temporary folder.
#include "lib/xlocal/tempdir.h"

// The system separator of local paths.  URLs always use '/'.
constexpr char NAME_SEPARATOR = '/';

// Classification.
// True when the name begins with "mailto:", "pop:", "news:", "http:" or "ftp:"
// (with case), or holds ":/" with no '/' before it.  So "/srv/a:/b" is a path
// and "a:/b" a URL.
bool NameIsUrl(const char* name);
// True when the name begins with "mailto:", "pop:" or "news:", or holds "://"
// with no '/' before it.  "http:x" is a URL without a scheme in this sense.
bool NameHasScheme(const char* name);
// Drive letters do not exist here: always false.
bool NameHasDrive(const char* path);
bool NameEndsWithSep(const char* name);
// True when the last component is empty (the name ends with a separator), or
// for an "http://" or "ftp://" URL (prefix without case) with no '/' after
// its host.
bool NameHasNoFile(const char* name);

// Parts of names.
// The offset of the end of the host of a name with "://": its first '/' after
// the host, or its length.  std::string::npos for a name without "://".
size_t NameHostEnd(const char* name);
// These answer positions inside the name given.
// After the last separator; the whole name when it has none.
const char* NameLast(const char* name);
char* NameLast(char* name);
// The same with '/' as separator whatever the kind (the flag is kept for
// callers; every kind uses '/' here).
const char* NameLastUrl(const char* name, bool force);
// The last component, one trailing separator ignored: of "s://h/dir/" it is
// "dir/", with its separator.
const char* NameLastPart(const char* name);
char* NameLastPart(char* name);

// The folder that holds a path: the part before its last separator, "/" for a
// name in the root, "." for a bare name.
std::string NameFolderOf(const char* path);

// Building names.  buf may be the folder or name given.
// The folder, a separator unless it ends with one, and the name; the name
// alone for a null or empty folder.  Answers buf, or null when the result
// does not fit in size bytes.
char* NameJoin(const char* folder, const char* name, char* buf, size_t size);
// The same into a string.
std::string NameJoinString(std::string_view folder, std::string_view name);
// The name up to and with its last separator, then the new last component;
// the new component alone for a name without separator.  Answers buf or null.
char* NameReplaceLast(const char* name, const char* last, char* buf, size_t size);
// NameJoin of base and name, except that the name ".." removes the base's
// last component (one trailing separator ignored): never a '/' of "://", and
// never the root of a local path ("/a" and ".." give "/").  Answers true when
// the result did not fit and was refused.
bool NameResolveRelative(const char* base, const char* name, char* buf, size_t size);
// Part n of a name, from 0, without separators: for a URL with "://" part 0 is
// the scheme, "://", host and the '/' after it; for an absolute path part 0 is
// the root "/".  Empty components (repeated or trailing separators) are not
// parts.  False when there is no part n, or when it does not fit in buf.
bool NameNthPart(const char* name, int n, char* buf, size_t size);

// Canonical names.  A URL is copied.  A local path becomes absolute (against
// the current directory) with "." and ".." segments and repeated separators
// removed; its case is kept and symbolic links are not followed.  A trailing
// separator stays.  Answers buf, or null when the result does not fit.
char* NameCanonical(const char* name, char* buf, size_t size);
char* NameCanonicalPath(const char* path, char* buf, size_t size);
// The same into a string; false only when a relative path meets a current
// directory that cannot be read.
bool NameCanonicalString(const char* name, std::string& out);
// Lowers the ASCII capitals in place and answers the text.
char* NameLower(char* text);

// Comparisons, all with case.
// 0 when equal; otherwise the order of the first unequal bytes.
int NameCompare(const char* a, const char* b);
// Equal after removing one trailing separator from each.
bool NameSame(const char* a, const char* b);
// Their folder parts (up to and with the last separator) are equal.
bool NameSameDir(const char* a, const char* b);
// As NameSameDir, but a name without separator matches any folder, and a first
// name that is a bare host ("s://host") matches none.
bool NameSameDirLoose(const char* a, const char* b);
// Both names are of one kind and the name lies directly in the folder (one
// trailing separator of the folder ignored); a bare name lies in ".".
bool NameIsInDir(const char* name, const char* folder);
