// The process's CPU time, the figure the benchmarks compare: the machine may
// be busy with other work, which stretches wall time but not this.
#pragma once

#include <ctime>

inline double CpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
