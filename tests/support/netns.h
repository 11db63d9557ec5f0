// A private network for tests of clients that use fixed ports (DNS 53,
// FTP 21, SMTP 25, POP 110): the test process moves into a network namespace
// of its own, where only the loopback interface exists, so the servers it
// starts afterwards bind the real ports of 127.0.0.1 without meeting any
// other server.  Each test case runs in a process of its own, so the move
// lasts for that one test.
#pragma once
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

// Moves the process (its calling thread, and whatever it starts afterwards)
// into a new network namespace and brings the loopback interface up.
// Answers "" when that is done (or was done before), else why it could not be.
std::string PrivateNetworkEnter();

// The base of such tests: each runs in a private network, or is skipped with
// the reason when the system refuses one (it needs root).
class PrivateNetworkTest : public ::testing::Test {
protected:
    void SetUp() override;
};

}  // namespace testsupport
