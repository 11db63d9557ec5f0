// The maker's Merrowgate server as the program expects it, on 127.0.0.1 and
// a free port: every reply says "Server: Merrowgate"; a GET under /MG/ gets a
// small page naming its operation; a PUT to /MG/PeliLink gets the links body
// the test gives, of type "application/x-pelilinks"; a BROWSE of a folder
// given a listing gets it as "application/x-pelibrowse" (403 for any other
// folder); a MKDIR answers the status set (201 at first) and, on a 2xx,
// makes the folder browsable, empty; anything else 404.  With a login set,
// BROWSE and MKDIR without its Basic credentials get 401.  It records each
// request whole.  One connection at a time, on a thread of its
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
    // The listing a BROWSE of the path (ending with '/') answers: lines of a
    // type, a blank and a name.
    void SetListing(const std::string& path, const std::string& listing);
    void SetMkdirStatus(int status);
    // Only for the method given, when one is.
    void RequireLogin(const std::string& user, const std::string& password, const std::string& method = "");
    // The page a GET of the operation answers, as the program receives it.
    static std::string PageFor(const std::string& operation);

private:
    void Serve();
    void Answer(int fd);

    std::string linksBody_;
    std::map<std::string, std::string> listings_;
    int mkdirStatus_ = 201;
    std::string authorization_;  // the Authorization value asked for, "" for none
    std::string loginMethod_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    unsigned short port_ = 0;
    std::mutex mutex_;
    std::vector<MerrowgateRequest> requests_;
    std::thread thread_;
};

}  // namespace testsupport
