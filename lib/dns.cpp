#include "lib/dns.h"

#include <cstdio>

#include "lib/sock.h"
#include "plat/winsock.h"
#include "shell/prefs.h"

uint32_t DnsResolve(const char* host, char* status, uint32_t* answer) {
    uint32_t address = SockParseAddr(host);
    if (!address) {
        uint32_t found = SockLookupHost(host);
        address = found ? winsock::ntoh32(found) : 0;
    }
    if (!address) {
        if (status) std::snprintf(status, SOCK_STATUS_SIZE, "couldn't resolve host");
        address = SOCK_NO_ADDRESS;
    }
    *answer = address;
    return address;
}

void DnsCancel(uint32_t*) {}

bool DnsConfigured() { return NameServer && SockParseAddr(NameServer) != 0; }
