// Fetches a 100 MB file from nginx on loopback through the request layer,
// with passes over the task tree run back to back and the wait hook between
// passes that made no progress (as CrudWait runs them), and the same file
// with curl to a file, in the same run.  Prints both throughputs, their
// ratio and the longest pass.  Usage: bench_fetch [megabytes] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "lib/conntask.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/memory.h"
#include "lib/netsettings.h"
#include "lib/store.h"
#include "lib/strings.h"
#include "tests/support/nginx.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Fetched {
    StoreId reply = 0;
    bool done = false;
};

int KeepReply(void* context, StoreId reply) {
    auto* f = static_cast<Fetched*>(context);
    f->reply = reply;
    f->done = true;
    return 1;
}

bool PassProgressed() {
    if (Task* root = TaskRoot())
        for (Task* c = root->child; c; c = c->next)
            if (c->flags & TASK_PROGRESSED) return true;
    return false;
}

// One fetch through the request layer: seconds, the longest pass, and the
// length of the document received.
double FetchThroughRequests(const std::string& url, double* longestPass, uint32_t* length) {
    Fetched f;
    Crud* request = CrudNewGet(url.c_str(), nullptr);
    CrudStartPump();
    auto start = Clock::now();
    CrudSubmit(request, KeepReply, &f);
    *longestPass = 0;
    while (!f.done) {
        auto passStart = Clock::now();
        TaskRunRound();
        *longestPass = std::max(*longestPass, Seconds(Clock::now() - passStart));
        if (!f.done && !PassProgressed()) ConnWait(CRUD_WAIT_MILLIS);
    }
    double elapsed = Seconds(Clock::now() - start);
    StoredDocInfo info;
    StoreReader* reader = StoreOpen(f.reply, &info);
    *length = reader && info.status == 200 ? info.length : 0;
    StoreClose(reader);
    StoreFlush(nullptr);
    return elapsed;
}

double FetchWithCurl(const std::string& url, const std::string& out, off_t* length) {
    const char* argv[] = {"curl", "-s", "-o", out.c_str(), url.c_str(), nullptr};
    auto start = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status;
    waitpid(pid, &status, 0);
    double elapsed = Seconds(Clock::now() - start);
    struct stat st{};
    *length = stat(out.c_str(), &st) == 0 ? st.st_size : 0;
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    LibNetSettings.mailAddress = StrDup("bench@pelicarte.invalid");
    testsupport::NginxServer nginx;
    if (!nginx.running()) {
        std::fprintf(stderr, "nginx did not start:\n%s", nginx.Log().c_str());
        return 1;
    }
    std::string body(megabytes << 20, '\0');
    uint32_t x = 12345;
    for (char& c : body) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
    nginx.Put("big.bin", body);
    body.clear();
    std::string url = nginx.Url("/big.bin");
    std::string curlOut = nginx.root() + "/../curl.out";

    double best = 1e9, bestCurl = 1e9, longest = 0;
    for (int i = 0; i < rounds; ++i) {
        double pass;
        uint32_t length;
        double t = FetchThroughRequests(url, &pass, &length);
        if (length != (megabytes << 20)) {
            std::fprintf(stderr, "the request layer received %u bytes\n", length);
            return 1;
        }
        off_t curlLength;
        double c = FetchWithCurl(url, curlOut, &curlLength);
        if (c < 0 || curlLength != static_cast<off_t>(megabytes << 20)) {
            std::fprintf(stderr, "curl failed\n");
            return 1;
        }
        std::printf("round %d: requests %.3f s (longest pass %.1f ms), curl %.3f s\n", i + 1, t, pass * 1000, c);
        best = std::min(best, t);
        bestCurl = std::min(bestCurl, c);
        longest = std::max(longest, pass);
    }
    double mb = static_cast<double>(megabytes);
    std::printf("request layer: %.0f MB/s\ncurl:          %.0f MB/s\nratio:         %.2f\nlongest pass:  %.1f ms\n",
                mb / best, mb / bestCurl, bestCurl / best, longest * 1000);
    return 0;
}
