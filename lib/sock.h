// The socket layer: the program's one road to the network.  Thin routines
// over WinSock (plat/winsock.h) that open a non-blocking TCP connection,
// test it for readiness without waiting, send and receive, and close, with
// per-socket trace files when tracing is on; and three small services the
// protocol clients share: a cache of host addresses from the system
// resolver, the user's default From address, and Base64.
//
// Addresses inside the program are 32-bit numbers whose most significant
// byte is the first number of the dotted form (a.b.c.d is a*2^24 + b*2^16 +
// c*2^8 + d).  Only the host cache holds them in the resolver's own form
// (network byte order).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A status text argument points to SOCK_STATUS_SIZE bytes, or is null.
constexpr size_t SOCK_STATUS_SIZE = 256;

// Opens a non-blocking socket and starts connecting it to the host (a dotted
// address, or a name for the host cache) and port.  Answers the socket, or -1
// with the reason in the status text ("couldn't resolve host", "failed to
// connect to %s:%d") or in an internal error box ("couldn't start WinSock
// 1.1", "couldn't open local socket").  The status text becomes "connecting
// to %s:%d".  Every socket answered holds one WinSock start-up, which its
// SockClose gives back; a failed call gives back its own.
int SockConnect(const char* host, uint16_t port, char* status);
// The address of the name in the resolver's form, from the 16-entry host
// cache or the system resolver (which blocks); 0 when unknown.  The cache
// never expires an entry; the oldest is replaced.
uint32_t SockLookupHost(const char* name);
// The name in the cache entry (0 to 15), or null when empty.
const char* SockHostCacheName(int index);
// Non-zero when the connect has ended, well or badly (an error counts).
int SockConnected(int socket);
// 0 when the ended connect succeeded, else the WinSock code of its failure.
int SockConnectError(int socket);
// The address of a connected socket's peer, in the program's form; 0 when
// the socket has none.
uint32_t SockPeerAddress(int socket);
// Non-zero when reading would not block (an error counts).
int SockReadable(int socket);
// Sends what the socket accepts now, never waiting: the bytes accepted
// (0 when it would block), or -1 on an error, reported as ">>>> socket write
// error!  errno = %d <<<<" on the debug output.  With tracing on, what was
// accepted goes to the socket's request trace file, credentials masked.
int32_t SockSend(int socket, const void* bytes, int32_t count);
// Receives once, never waiting: the bytes received, SOCK_END at the end of
// the stream, SOCK_WOULD_BLOCK when nothing is waiting, or SOCK_ERROR (">>>>
// socket read error!  errno = %d <<<<" on the debug output).  With tracing
// on, the bytes go to the socket's reply trace file.
constexpr int32_t SOCK_END = 0;
constexpr int32_t SOCK_ERROR = -1;
constexpr int32_t SOCK_WOULD_BLOCK = -2;
int32_t SockRecv(int socket, void* buffer, int32_t size);
// Closes the socket and its trace files, and gives back its WinSock
// start-up.  A negative socket is ignored.
void SockClose(int socket);

// Exactly four decimal numbers 0 to 255 separated by '.', and nothing else:
// the address; otherwise 0xFFFFFFFF (which 255.255.255.255 also gives).
constexpr uint32_t SOCK_NO_ADDRESS = 0xFFFFFFFFu;
uint32_t SockParseDotted(const char* text);
// SockParseDotted with 0xFFFFFFFF turned into 0: 0 means "not a dotted address".
uint32_t SockParseAddr(const char* text);
// The address in its dotted form.
std::string SockFormatDotted(uint32_t address);
// Milliseconds of the program's one clock (plat/tick.h).
uint32_t SockTicks();

// The user's From address: the mail address setting when it is set, else
// "wwwUser@" and the official name of this host ("somewhere" when it cannot
// be looked up), worked out once.  "" when WinSock cannot start.
const char* SockDefaultFrom();
// This machine's name (gethostname), "" when it cannot be had.
std::string SockLocalHostName();

// Standard Base64 (RFC 1521) without line breaks.  The encoder writes the
// text and a NUL and answers its length; it needs 4 bytes per started group
// of 3 and one more, and writes "" and answers 0 when `capacity` is short.
size_t StrBase64EncodedSize(size_t count);
size_t StrBase64Encode(const void* bytes, size_t count, char* out, size_t capacity);
// The decoder skips leading blanks and tabs, reads up to the first byte
// outside the alphabet ('=' included), and writes at most `capacity` bytes,
// not terminated: answers the number of bytes the text stands for, never
// more than the capacity.
size_t StrBase64Decode(const char* text, void* out, size_t capacity);

// Tracing: while on, every socket opened gets two files "%d.rq" (what was
// sent) and "%d.rp" (what was received), numbered from 0 in the order of
// the connections, in the trace folder: the home directory's "trace" unless another
// is set.  The folder is made with mode 0700 and must be a folder of this
// user that no other may write; the files are made with mode 0600, replace
// older files of the same name and are never opened through a symbolic
// link.  At most 16 sockets are traced at once.
void SockSetTrace(bool on);
bool SockTraceOn();
// Null puts the default folder back.
void SockSetTraceFolder(const char* folder);
// Marks what the socket sends as secret (the fields of a form that holds a
// password): its trace masks the query of the request line and the body.
void SockTraceSecret(int socket);
// The line with a credential masked, as it may appear in a trace: the value
// of an "Authorization:" header and the argument of a "PASS" command become
// asterisks; with secretQuery, so does a query after the first '?' up to the
// next blank.
std::string SockMaskLine(const char* line, bool secretQuery = false);
