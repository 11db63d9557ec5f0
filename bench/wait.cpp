// The processor time the modal waits take while a slow transfer runs: a
// file served by nginx on loopback at a limited rate, waited for first by
// RunTasks, then (as a page load of a window) by RunTasksForWindow.  Prints
// each wait's wall time, processor time and their ratio, which stays far
// below 5 % when the waits sleep instead of spinning.
// Usage: bench_wait [megabytes] [rate, as nginx's limit_rate takes it]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

#include "document/services.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/store.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/nginx.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Received {
    long length = 0;
    int status = 0;
};

int KeepInfo(void* context, StoreId reply) {
    auto* r = static_cast<Received*>(context);
    StoredDocInfo info{};
    StoreReader* reader = StoreOpen(reply, &info);
    r->status = info.status;
    r->length = info.length;
    StoreClose(reader);
    return 1;
}

// Runs the wait and prints what it cost.
template <typename Wait>
void Measure(const char* name, Wait wait, const Received* received) {
    double cpuStart = ProcessorSeconds();
    auto wallStart = Clock::now();
    wait();
    double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    double cpu = ProcessorSeconds() - cpuStart;
    std::printf("%-18s wall %6.2f s  processor %6.3f s  %5.2f %%", name, wall, cpu, wall > 0 ? 100 * cpu / wall : 0);
    if (received) std::printf("  (status %d, %ld bytes)", received->status, received->length);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    long megabytes = argc > 1 ? std::atol(argv[1]) : 2;
    std::string rate = argc > 2 ? argv[2] : "1m";
    if (megabytes <= 0) megabytes = 2;
    testsupport::NginxServer nginx("location /slow/ { limit_rate " + rate + "; }");
    nginx.Put("slow/big.bin", std::string(static_cast<size_t>(megabytes) << 20, 'w'));
    const std::string url = nginx.Url("/slow/big.bin");
    std::printf("%ld MB at limit_rate %s from %s\n", megabytes, rate.c_str(), url.c_str());

    Received all;
    CrudSubmit(CrudNewGet(url.c_str(), nullptr), KeepInfo, &all);
    Measure("RunTasks", [] { RunTasks(); }, &all);

    // A window record that asks for a page load: only its requests are waited for.
    SiteboxWin record{};
    record.tag = SITEBOX_WIN_TAG;
    Crud* load = CrudNewGet(url.c_str(), nullptr);
    load->release = LoadContextRelease;
    CrudSubmit(load, LoadPageDone, LoadContextNew(&record, url.c_str()));
    Measure("RunTasksForWindow", [&record] { RunTasksForWindow(&record); }, nullptr);
    StoreFlush(nullptr);
    return 0;
}
