// The process's open file descriptors, for tests that a reader closes what it opened.
#pragma once

namespace testsupport {

// How many descriptors the process holds open now.
int OpenDescriptorCount();

}  // namespace testsupport
