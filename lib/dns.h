// The program's own resolver, used instead of the system's when a name
// server is configured (NameServer, shell/prefs.h).  Until it asks the name
// server itself, a look-up goes to the host cache of the socket layer.
#pragma once
#include <cstdint>

// Looks the host up for a connection that waits for its address: writes the
// address (the program's form, lib/sock.h) or 0xFFFFFFFF for a failure into
// *answer, now or when the look-up ends.  Answers the address when it is
// known at once, else 0.  On failure the status text (SOCK_STATUS_SIZE
// bytes, or null) says why.
uint32_t DnsResolve(const char* host, char* status, uint32_t* answer);
// The connection that waited at *answer is going: nothing may be written
// there (nor into its status text) any more.
void DnsCancel(uint32_t* answer);
// True when a name server is configured: NameServer holds a dotted address
// other than 0.0.0.0.
bool DnsConfigured();
