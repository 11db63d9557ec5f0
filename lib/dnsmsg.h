// DNS messages of the resolver: the query it sends for a host's address (one
// question, type A, class IN, recursion desired) and the reply it reads
// (RFC 1035 sections 4.1 and 4.2.2).  Over TCP each message follows a 2-byte
// big-endian length.
//
// The reply comes from the network, so every read is checked against the
// message's end: a label, a compression pointer or a record that would run
// past it makes the reply malformed, never a read beyond the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The resolver's message buffer: a reply announced longer fails the look-up.
constexpr int32_t DNS_MESSAGE_MAX = 1024;
// Limits of a host name as text (without a final '.') and of one label.
constexpr int32_t DNS_NAME_MAX = 253;
constexpr int32_t DNS_LABEL_MAX = 63;
// The id for the next query, drawn at random (getrandom): the id is what
// ties a reply to its query, so a peer that could foretell it could answer
// in the server's place.
uint16_t DnsNextQueryId();

// Writers.  Each answers the position after what it wrote, or null when it
// would not fit before end (nothing is written then).
uint8_t* DnsPut16(uint8_t* pos, uint8_t* end, uint16_t value);
// One length byte and the text's bytes; null too for a label over 63 bytes.
uint8_t* DnsPutLabel(uint8_t* pos, uint8_t* end, const char* text, size_t length);
// The name as labels and the empty label; null for a name that
// DnsNameIsValid refuses.
uint8_t* DnsPutName(uint8_t* pos, uint8_t* end, const char* name);

// True for a host name a query may carry: 1 to 253 characters in labels of 1
// to 63, separated by single dots; one final dot is allowed and not counted.
bool DnsNameIsValid(const char* name);

// Writes the query for the host's address with the id into the buffer
// (without the TCP length).  Answers its length, or 0 when the name is
// refused or the query would not fit.
int32_t DnsBuildQuery(uint8_t* buffer, int32_t size, const char* host, uint16_t id);

// The length a reply's 2-byte prefix announces, or -1 when it is 0 or more
// than the capacity that will hold the message.
int32_t DnsReplyLength(const uint8_t* prefix, int32_t capacity);

// Readers over a message of length bytes; each answers the position after
// what it read, or -1 when that would leave the message.
int32_t DnsGet16(const uint8_t* msg, int32_t length, int32_t pos, uint16_t* value);
int32_t DnsGet32(const uint8_t* msg, int32_t length, int32_t pos, uint32_t* value);
// Reads the name at pos, following compression pointers, into wire form
// (length bytes and labels, letters in lower case, ending in the empty
// label), and answers the position after the name where it stands.  A name
// is malformed when a label or pointer leaves the message, when a length
// byte's top bits are 01 or 10 (only 11 starts a pointer), when a pointer
// does not point before the name part that holds it (so pointers cannot
// loop), or when it grows past 255 bytes.  The name may be null.
int32_t DnsReadName(const uint8_t* msg, int32_t length, int32_t pos, std::string* name);

enum DnsReplyResult {
    DNS_REPLY_FOUND,      // an address for the name
    DNS_REPLY_NONE,       // an error code, no answers, or no address record for the name
    DNS_REPLY_MALFORMED,  // not a reply to this query, or it breaks the message's bounds
};

// Reads the reply to the query of the id for the host.  The reply must carry
// the id, be marked as a reply, and hold exactly the question asked (the
// name compared without case, type A, class IN).  The answer is the first
// address record owned by the name, or by the name a chain of CNAME records
// leads to from it (at most 16 of them, in any order); records of other
// names are passed over.  On DNS_REPLY_FOUND the address is written, first
// number of the dotted form in the top byte.
DnsReplyResult DnsReadReply(const uint8_t* msg, int32_t length, uint16_t id, const char* host,
                            uint32_t* address);
