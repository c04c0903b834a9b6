/*
 * Converts many inputs side by side. ccbatch settles all output names and has them vetted, makes
 * the directory, then lets worker threads draw input indexes from one atomic counter until none
 * are left. Each job runs through ccrunone, which turns its exceptions into a status and a
 * message, kept in slots that belong to that index alone and so need no lock. The progress line is
 * shared and takes a mutex. Failures are printed after the join, in input order.
 */
#include "ccbatch.h"
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include "chrconv.h"

int ccrunone(const std::function<void()>& job, const std::string& in, std::string& msg) {
    try {
        job();
        return ccdone;
    } catch (const ccfail& f) {
        msg = f.msg;
        return f.status;
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, which is its base and would otherwise take it and report
        // ccinput instead of cccontent.
        msg = in + ": not enough memory";
        return cccontent;
    } catch (const std::exception& e) {
        msg = in + ": " + e.what();
        return ccinput;
    }
}

namespace {

// The progress line: done/total, percent, the file at work.
class progress {
public:
    progress(size_t total) : total(total), on(isatty(2) == 1) {}
    void start(const std::string& name) {
        std::lock_guard<std::mutex> l(m);
        current = name;
        show();
    }
    void finish() {
        std::lock_guard<std::mutex> l(m);
        ++done;
        show();
    }
    void end() {
        if (on) std::fputs("\r\033[K", stderr);
    }

private:
    void show() {
        if (!on) return;
        // A total of 0 shows as 100 percent instead of dividing by zero; 3 done of 8 gives 300 / 8
        // = 37.
        std::fprintf(stderr, "\r\033[K%zu/%zu %3zu%% %s", done, total, total ? done * 100 / total : 100,
                     current.c_str());
        std::fflush(stderr);
    }
    std::mutex m;
    size_t total, done = 0;
    bool on;
    std::string current;
};

}  // namespace

int ccbatch(const std::vector<std::string>& ins, const std::string& dir, const std::string& ext,
            const std::function<std::string(const std::vector<std::string>&)>& refused,
            const std::function<void(const std::string&, const std::string&)>& job) {
    std::vector<std::string> outs;
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < ins.size(); ++i) {
        outs.push_back(dir + "/" + ccstem(ins[i]) + ext);
        // emplace leaves an entry that is already there alone, so it->second is the earlier input:
        // a/x.png and b/x.gif both give DIR/x + ext.
        auto [it, fresh] = seen.emplace(outs.back(), i);
        if (!fresh) {
            std::fprintf(stderr, "chrconv: %s and %s would both be written to %s\n", ins[it->second].c_str(),
                         ins[i].c_str(), outs.back().c_str());
            return ccusage;
        }
    }
    std::string why = refused(outs);
    if (!why.empty()) {
        std::fprintf(stderr, "chrconv: %s\n", why.c_str());
        return ccinput;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "chrconv: %s: cannot be made: %s\n", dir.c_str(),
                     ec ? ec.message().c_str() : "not a directory");
        return ccoutput;
    }

    std::vector<int> status(ins.size(), 0);
    std::vector<std::string> msg(ins.size());
    std::atomic<size_t> next{0};
    progress bar(ins.size());
    auto worker = [&] {
        for (size_t i; (i = next++) < ins.size();) {
            bar.start(ins[i]);
            status[i] = ccrunone([&] { job(ins[i], outs[i]); }, ins[i], msg[i]);
            bar.finish();
        }
    };
    // hardware_concurrency may return 0 when it cannot tell, hence the 1. n includes the calling
    // thread: 8 cores and 3 inputs give n = 3, so two threads are started.
    size_t n = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), ins.size());
    std::vector<std::thread> threads;
    try {
        for (size_t t = 1; t < n; ++t) threads.emplace_back(worker);
    } catch (const std::system_error&) {
        // Fewer threads: the others take the rest.
    }
    worker();
    for (std::thread& t : threads) t.join();
    bar.end();

    int worst = 0;
    for (size_t i = 0; i < ins.size(); ++i)
        if (status[i]) {
            std::fprintf(stderr, "chrconv: %s\n", msg[i].c_str());
            worst = std::max(worst, status[i]);
        }
    return worst;
}
