// nginx (Debian nginx-light) on 127.0.0.1 and a free port, with a generated
// configuration in a temporary folder: static files under root(), PUT,
// DELETE and MKCOL through the WebDAV module anywhere, movies as video/mpeg, 304 for a copy
// modified at or before If-Modified-Since, and whatever the test adds to the
// server block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/daemon.h"

namespace testsupport {

class NginxServer : public DaemonFixture {
public:
    // `serverLines` go into the server block as they stand; "@PORT@" in them
    // becomes the port.
    explicit NginxServer(const std::string& serverLines = "");
    // The folder served at "/".
    std::string root() const { return folder_.Path("www"); }
    // "http://127.0.0.1:PORT" and the path.
    std::string Url(const std::string& path) const;
    // Writes a file under the served folder; answers its path.
    std::string Put(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    // The server's own log, for a failing test to show.
    std::string Log() const;
    // The requests it has answered, in order, as "METHOD PATH" (the request
    // line without its protocol), from its access log.
    std::vector<std::string> Requests() const;
    // The same with the status it answered: "METHOD PATH STATUS".
    std::vector<std::string> Answers() const;
    // Answers() once it holds at least count lines: nginx logs a request only
    // after its reply has gone, so a client may be done before the line is
    // written.
    std::vector<std::string> AnswersOnceLogged(size_t count) const;
    // Requests() once it holds at least count lines, for the same reason.
    std::vector<std::string> RequestsOnceLogged(size_t count) const;
    // The user each answered request was made by ("-" for none), in order:
    // the access log's $remote_user, once it holds at least count lines.
    std::vector<std::string> UsersOnceLogged(size_t count) const;
};

}  // namespace testsupport
