/*
 * Moves the calling thread into a fresh network namespace, then raises lo there by reading its
 * flags, adding to them and writing them back. The fixture's SetUp turns a non-empty answer into a
 * skipped test.
 */
#include "tests/support/netns.h"

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

std::string PrivateNetworkEnter() {
    static bool entered = false;
    if (entered) return "";
    if (unshare(CLONE_NEWNET) != 0)
        return std::string("unshare(CLONE_NEWNET) refused: ") + std::strerror(errno) +
               " (a private network needs root)";
    // The new namespace has a loopback interface that is down; up, it
    // carries 127.0.0.1.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("no socket in the private network: ") + std::strerror(errno);
    ifreq req{};
    std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &req) == 0;
    req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP | IFF_RUNNING);
    up = up && ioctl(fd, SIOCSIFFLAGS, &req) == 0;
    // Kept before close(), which may overwrite errno.
    int err = errno;
    close(fd);
    if (!up) return std::string("cannot bring lo up in the private network: ") + std::strerror(err);
    // Set only once lo is up, so a call after a failure starts over with another namespace.
    entered = true;
    return "";
}

void PrivateNetworkTest::SetUp() {
    std::string why = PrivateNetworkEnter();
    if (!why.empty()) GTEST_SKIP() << why;
}

}  // namespace testsupport
