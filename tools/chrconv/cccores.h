// Work shared out over the idle cores of the machine.
#pragma once
#include <cstddef>
#include <functional>

// Runs job(i) for every i below n, on this thread and as many more as the
// cores free in this process allow (threads at work in every ccshare at
// once count against the cores), and returns when all are done. job must
// not throw.
void ccshare(size_t n, const std::function<void(size_t)>& job);
// The threads a ccshare of many jobs started now would run on.
int ccsharewidth();

// A thread at work outside ccshare while this lives, counted against the
// cores as ccshare's are.
struct cccoretaken {
    cccoretaken();
    ~cccoretaken();
    cccoretaken(const cccoretaken&) = delete;
    cccoretaken& operator=(const cccoretaken&) = delete;
};
