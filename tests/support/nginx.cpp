/*
 * Writes an nginx configuration into the fixture's folder, starts the server on a free port and
 * reports what it did by reading its log files back. The constructor builds the configuration anew
 * for each attempt, because the port appears in it. Requests, Answers and the waiting variants
 * parse the access log afresh at each call, so nothing is cached between them.
 */
#include "tests/support/nginx.h"

#include <unistd.h>

namespace testsupport {

namespace {

// Each search starts again at the front, so the loop ends only if from is not empty and to does
// not contain it; a port number in place of "@PORT@" meets both.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

NginxServer::NginxServer(const std::string& serverLines) {
    folder_.MakeDir("www");
    folder_.MakeDir("tmp");
    // A port taken between the look and the start makes nginx end at once: try another.
    for (int attempt = 0; attempt < 5 && !daemon_.running(); ++attempt) {
        port_ = FreeLoopbackPort();
        std::string d = folder_.path();
        std::string conf;
        // Started as root, nginx would run its workers as its default unprivileged user, who may
        // have no access to the temporary folder; the current user and group keep it reachable.
        if (geteuid() == 0) conf += "user " + CurrentUserName() + " " + CurrentGroupName() + ";\n";
        conf += "worker_processes 1;\ndaemon off;\npid " + d + "/nginx.pid;\nerror_log " + d + "/error.log info;\n";
        conf += "events { worker_connections 64; }\n";
        conf += "http {\n  access_log " + d + "/access.log;\n";
        // Without these lines nginx would use the temporary paths built into it, outside the
        // test's folder.
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            conf += std::string("  ") + temp + "_temp_path " + d + "/tmp/" + temp + ";\n";
        // A body size of 0 turns off nginx's length check, so a large PUT is not refused. The
        // test's own lines come last in the server block.
        conf +=
            "  types { text/html html htm; text/plain txt; image/gif gif; image/png png; image/jpeg jpg;\n"
            "          image/x-xbitmap xbm; application/x-pelistyle stl; application/x-pelidoc qdx; video/mpeg mpg mpeg; }\n"
            "  default_type application/octet-stream;\n"
            "  server {\n    listen 127.0.0.1:" + std::to_string(port_) + ";\n    root " + root() + ";\n"
            "    if_modified_since before;\n"
            "    dav_methods PUT DELETE MKCOL;\n    create_full_put_path on;\n    client_max_body_size 0;\n" +
            Replace(serverLines, "@PORT@", std::to_string(port_)) + "\n  }\n}\n";
        folder_.Write("nginx.conf", conf);
        // The -e option names the error log for messages nginx writes before it has read the
        // configuration, so Log() can show those too.
        daemon_.Start({"nginx", "-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"}, d + "/output.log", port_);
    }
}

std::string NginxServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string NginxServer::Put(const std::string& name, const std::string& bytes) const {
    return folder_.Write("www/" + name, bytes);
}

std::string NginxServer::Read(const std::string& name) const { return folder_.Read("www/" + name); }

std::string NginxServer::Log() const { return folder_.Read("error.log") + folder_.Read("output.log"); }

}  // namespace testsupport

namespace testsupport {

namespace {

// The access log's lines as "METHOD PATH" (the request line in the first
// quotes, without its protocol), with " STATUS" (the word after the quotes)
// when asked for.
std::vector<std::string> LogRequests(const std::string& log, bool status) {
    std::vector<std::string> out;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        // A last line without a newline runs to the end of the log; at then passes the size and
        // the loop ends.
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        at = end + 1;
        size_t open = line.find('"');
        // A missing first quote carries npos over into close, so one test below skips lines
        // without a quoted part.
        size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;
        std::string request = line.substr(open + 1, close - open - 1);
        // Searched from the back, so " HTTP/" inside the path stays. The line ... "GET /a
        // HTTP/1.1" 200 12 gives "GET /a", or "GET /a 200" with the status.
        if (size_t protocol = request.rfind(" HTTP/"); protocol != std::string::npos) request.resize(protocol);
        if (status) {
            size_t word = line.find_first_not_of(' ', close + 1);
            // When the status is the last word, find gives npos and the oversized count makes
            // substr take the rest of the line.
            if (word != std::string::npos) request += " " + line.substr(word, line.find(' ', word) - word);
        }
        out.push_back(request);
    }
    return out;
}

}  // namespace

std::vector<std::string> NginxServer::Requests() const { return LogRequests(folder_.Read("access.log"), false); }

std::vector<std::string> NginxServer::Answers() const { return LogRequests(folder_.Read("access.log"), true); }

std::vector<std::string> NginxServer::RequestsOnceLogged(size_t count) const {
    std::vector<std::string> requests = Requests();
    // When the 500 looks, 10 ms apart, run out, the shorter list is returned, so the caller must
    // check its size.
    for (int i = 0; i < 500 && requests.size() < count; ++i) {
        usleep(10000);
        requests = Requests();
    }
    return requests;
}

std::vector<std::string> NginxServer::AnswersOnceLogged(size_t count) const {
    std::vector<std::string> answers = Answers();
    // Five seconds at most: a busy machine may be slow, a lost line must not hang.
    for (int i = 0; i < 500 && answers.size() < count; ++i) {
        usleep(10000);
        answers = Answers();
    }
    return answers;
}

std::vector<std::string> NginxServer::UsersOnceLogged(size_t count) const {
    // Called only for its wait; the log is read again below, since the user is not part of an
    // answer.
    AnswersOnceLogged(count);
    // The combined format: address, "-", the user, then the rest.
    std::vector<std::string> users;
    std::string log = folder_.Read("access.log");
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        at = end + 1;
        size_t first = line.find(' ');
        size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        size_t third = second == std::string::npos ? second : line.find(' ', second + 1);
        if (third != std::string::npos) users.push_back(line.substr(second + 1, third - second - 1));
    }
    return users;
}

}  // namespace testsupport
