// The processor time the bench programs count their steps in.
#pragma once
#include <time.h>

// The process's processor time so far, in seconds.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
