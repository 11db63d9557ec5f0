// Form data lists: the fields of a submitted form, or the few named values of
// a save or server request, with their form-urlencoding.
#pragma once
#include <cstddef>
#include <cstdint>

struct NameValue {
    char* name;   // owned, or null for an unnamed field
    char* value;  // owned, or null
};

struct NameValueList {
    char* name;      // the maker's label ("GET" for an image-map click); not encoded
    char* value;     // the form's action URL; stands in for a request's missing URL
    uint32_t flags;  // non-zero: posted (METHOD=POST); set by the maker, 0 at first
    int32_t count;
    int32_t capacity;  // a multiple of 8 once allocated
    NameValue* entries;
};

// A new list with copies of name and value, no entries and room for
// `capacity` of them (0: 8).
NameValueList* FormNew(const char* name, const char* value, int32_t capacity);
// Makes room for n entries (capacity raised to the next multiple of 8).  False
// when the entry array cannot grow; the list and its entries are then intact.
bool FormReserve(NameValueList* list, int32_t n);
// Appends an entry with copies of name and value (either may be null).
// Answers the list; null for a null list, or when the array cannot grow (the
// entry is then not added and the list stays as it was).
NameValueList* FormAdd(NameValueList* list, const char* name, const char* value);
// A deep copy with the same capacity and flags; null for null.
NameValueList* FormCopy(const NameValueList* list);
// The value of the first entry whose name equals name (with case); null when
// none, for a null list or a null name.
const char* FormGet(const NameValueList* list, const char* name);
// As FormGet with the caller's comparison (entry name, name; 0 means equal).
// Entries without a name are passed over.
const char* FormFind(const NameValueList* list, const char* name,
                     int (*compare)(const char*, const char*));
// Frees the names and values of all entries, leaving them null; the count and
// the array stay.
void FormFreeEntries(NameValueList* list);
// Frees everything; null is ignored.
void FormFree(NameValueList* list);

// Encodes the list as name=value pairs joined by '&'; a list that is not posted
// begins with its encoded action URL and '?'.  Blanks become '+'; the
// separators "+&%=?", the fragment mark '#', control bytes and bytes from 128
// become %XX; other printable characters stay.  With a null buffer the result
// goes into a built-in buffer of FORM_ENCODE_SIZE bytes, valid until the next
// call.  Answers the buffer, or null when the text and its NUL do not fit.
constexpr size_t FORM_ENCODE_SIZE = 4096;
char* FormEncodeQuery(const NameValueList* list, char* buf, size_t size);

// The inverse: a new list from len bytes of encoded text.  Without `flags` the
// text up to the first '?' is the action URL (all of it when there is no '?').
// Each '&'-separated piece is an entry: with an '=' a name and a value, else
// an unnamed value; '+' becomes a blank and %XX its byte (a '%' without two
// hex digits stays).  Values are never null.  An empty field list gives no
// entries.  A %00 ends its text there.
NameValueList* FormDecodeQuery(const char* text, size_t len, uint32_t flags);
