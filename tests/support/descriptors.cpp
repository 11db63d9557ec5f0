/*
 * Counts the entries of /proc/self/fd, including the descriptor that the listing itself holds
 * open.
 */
#include "tests/support/descriptors.h"

#include <filesystem>

namespace testsupport {

int OpenDescriptorCount() {
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

}  // namespace testsupport
