// The headless host: input from a parsed script, on a virtual clock.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include "host/headless/script.h"
#include "host/hostmachine.h"
#include "pc/host.h"

namespace headless {

// The script's input goes to a machine (the emulated PC, a recorder in
// tests), and its shots come from it.
class ScriptHost : public pc::Host {
public:
    static constexpr uint64_t kUnit = host::kClockUnit;  // ticks of one clock unit
    static constexpr int kIdlePolls = 10000;             // polls after the script before it ends the run
    static constexpr int kClockOnlyReads = 1000;         // clock reads without a poll that let one unit pass
    // The next step waits until the program has taken the input before it
    // (its queues are empty), or for kGiveUpPolls polls when it does not
    // read that input. A shot also waits kSettlePolls polls after the input
    // was taken or the clock moved, so that the program has drawn its answer
    // (a program polls several sources in one pass of its loop).
    static constexpr int kSettlePolls = 16;
    static constexpr int kGiveUpPolls = 64;

    // Ends the run: status and message. The default prints the message on
    // stderr and exits; tests pass one that throws.
    using Stop = std::function<void(int status, const std::string& message)>;

    ScriptHost(Script script, std::unique_ptr<host::Machine> machine, Stop stop = {});

    void poll() override;
    void wait_key() override;
    uint64_t ticks() override { return clock_reading(); }
    // Inside a wait of the script, with the input before it taken, the
    // clock jumps towards `until` (at most to the wait's end) by whole turns
    // of the program's loop, when its last two passed the same units.
    void idle(uint64_t until) override;

    size_t position() const { return pos_; }
    bool used_up() const { return pos_ >= script_.steps.size(); }
    uint64_t clock() const { return clock_; }

private:
    uint64_t clock_reading();
    bool run_shots(bool settled);  // false while a shot waits for the program
    void pass_unit();              // one unit of the current wait
    void apply(const Step& st);    // one event
    void key(const Step& st);
    void shot(const Step& st);
    [[noreturn]] void stop(int status, const std::string& message);

    Script script_;
    std::unique_ptr<host::Machine> machine_;
    Stop stop_;
    size_t pos_ = 0;
    uint32_t waited_ = 0;  // units of the current wait already passed
    uint64_t clock_ = 0;
    int idle_polls_ = 0;
    int since_quiet_ = 0;  // polls with nothing pending since the last change
    int since_event_ = 0;  // polls since the last event
    int clock_reads_ = 0;
    uint32_t turn_units_ = 0;  // units passed since the last hint
    uint32_t last_turn_ = 0;   // ... between the two hints before
    int x_ = 0, y_ = 0;
    unsigned buttons_ = 0;
    uint8_t flags_ = 0;
};

// Reads and parses a script file; null after printing what is wrong.
std::unique_ptr<ScriptHost> make_script_host_from(const std::string& path, std::unique_ptr<host::Machine> machine);

}  // namespace headless
