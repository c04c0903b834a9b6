#include "cccores.h"
#include <sched.h>
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Threads at work in every ccshare, so that sheets made at once
// (--out-dir) share the cores instead of each taking them all.
std::atomic<int> busy{0};

// The cores this thread may run on (a process pinned to a few takes those).
int cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

void ccshare(size_t n, const std::function<void(size_t)>& job) {
    if (n == 0) return;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < n;) job(i);
    };
    const int mine = busy.fetch_add(1) + 1;
    int helpers = int(std::min<size_t>(n - 1, size_t(std::max(0, cores() - mine))));
    busy += helpers;
    std::vector<std::thread> threads;
    for (int t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            busy -= helpers - t;
            helpers = t;
            break;
        }
    }
    work();
    for (std::thread& t : threads) t.join();
    busy -= helpers + 1;
}

int ccsharewidth() { return 1 + std::max(0, cores() - busy - 1); }

cccoretaken::cccoretaken() { ++busy; }
cccoretaken::~cccoretaken() { --busy; }
