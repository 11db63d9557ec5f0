// The network settings for one test: set through the setters, put back as
// they were when the test ends.
#pragma once
#include <string>

namespace testsupport {

class NetworkPrefs {
public:
    NetworkPrefs();
    ~NetworkPrefs();
    NetworkPrefs(const NetworkPrefs&) = delete;
    NetworkPrefs& operator=(const NetworkPrefs&) = delete;

    void SetProxy(const std::string& proxy, bool always = false);
    void SetNeverProxy(const std::string& list);
    void SetMailAddress(const std::string& address);
    void SetNameServer(const std::string& address);
};

}  // namespace testsupport
