// The maker's Merrowgate server as the program expects it, on 127.0.0.1 and
// a free port: every reply says "Server: Merrowgate"; a GET under /MG/ gets a
// small page naming its operation; a PUT to /MG/PeliLink gets the links body
// the test gives, of type "application/x-pelilinks"; anything else 404.  It
// records each request whole.  One connection at a time, on a thread of its
// own.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct MerrowgateRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // after '?', "" for none
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

class MerrowgateServer {
public:
    explicit MerrowgateServer(const std::string& linksBody = "");
    ~MerrowgateServer();
    MerrowgateServer(const MerrowgateServer&) = delete;
    MerrowgateServer& operator=(const MerrowgateServer&) = delete;

    // "http://127.0.0.1:PORT".
    std::string Base() const;
    std::string Url(const std::string& path) const { return Base() + path; }
    std::vector<MerrowgateRequest> Requests();
    // The page a GET of the operation answers, as the program receives it.
    static std::string PageFor(const std::string& operation);

private:
    void Serve();
    void Answer(int fd);

    std::string linksBody_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    unsigned short port_ = 0;
    std::mutex mutex_;
    std::vector<MerrowgateRequest> requests_;
    std::thread thread_;
};

}  // namespace testsupport
