// The headless host: one script event per poll, a clock that moves only
// while the script waits.
#include "host/headless/scripthost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "host/headless/pngshot.h"
#include "host/hosts.h"

namespace headless {

// Plays a parsed script against a Machine, driven by the program's own calls. poll() applies at
// most one event a call, normally once the earlier input is taken; wait_key() runs ahead until a
// key is delivered; clock_reading() returns the virtual time and moves it for loops that never
// poll. They share pos_, the next step, and waited_, the units already passed of a wait at pos_.
// The constructor applies nomouse and nonearptr before any step runs.
ScriptHost::ScriptHost(Script script, std::unique_ptr<host::Machine> machine, Stop stop)
    : script_(std::move(script)), machine_(std::move(machine)), stop_(std::move(stop)) {
    if (script_.nomouse) machine_->mouse_present(false);
    if (script_.nonearptr) machine_->nearptr_allowed(false);
}

// Never returns: a stop_ that throws leaves here, and one that returns falls through to the exit.
void ScriptHost::stop(int status, const std::string& message) {
    if (stop_) stop_(status, message);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stdout);
    std::exit(status);
}

// Takes all shots in a row and skips zero waits, stopping before the first other step. It returns
// false only when a shot is next and settled is false.
bool ScriptHost::run_shots(bool settled) {
    while (pos_ < script_.steps.size()) {
        const Step& st = script_.steps[pos_];
        if (st.op == Op::Shot) {
            if (!settled) return false;
            ++pos_;
            shot(st);
        } else if (st.op == Op::Wait && st.units == 0) {
            ++pos_;
        } else {
            break;
        }
    }
    return true;
}

void ScriptHost::pass_unit() {
    clock_ += kUnit;
    ++turn_units_;
    since_quiet_ = 0;
    if (++waited_ >= script_.steps[pos_].units) {
        waited_ = 0;
        ++pos_;
    }
}

void ScriptHost::poll() {
    clock_reads_ = 0;
    bool quiet = machine_->pending() == 0;
    // Both counters stop at kGiveUpPolls, so a long run cannot overflow them.
    since_quiet_ = quiet ? std::min(since_quiet_ + 1, kGiveUpPolls) : 0;
    since_event_ = std::min(since_event_ + 1, kGiveUpPolls);
    bool stuck = since_event_ >= kGiveUpPolls;
    if (!used_up() && script_.steps[pos_].op == Op::Wait && waited_ > 0) {
        pass_unit();  // inside a wait time passes at every poll
        return;
    }
    // Untaken input holds back the next step, but only until 64 polls have passed since the last
    // event.
    if (!quiet && !stuck) return;
    if (!run_shots(since_quiet_ >= kSettlePolls || stuck)) return;
    if (used_up()) {
        // The count goes up once per poll after the last step, so the 10001st such poll ends the
        // run with status 124.
        if (++idle_polls_ > kIdlePolls) stop(124, "k2chr: input script ended");
        return;
    }
    const Step& st = script_.steps[pos_];
    if (st.op == Op::Wait) {
        pass_unit();
    } else {
        ++pos_;
        apply(st);
    }
}

// Applies mouse and hold steps on its way to the next Key step, and jumps over waits at once
// instead of unit by unit.
void ScriptHost::wait_key() {
    clock_reads_ = 0;
    for (;;) {
        run_shots(true);  // waiting for a key: the program has drawn
        if (used_up()) stop(124, "k2chr: input script ended");
        const Step& st = script_.steps[pos_];
        if (st.op == Op::Wait) {
            // Adds only what is left: a wait of 100 with 30 units passed moves the clock by 70.
            clock_ += uint64_t(st.units - waited_) * kUnit;
            waited_ = 0;
            ++pos_;
            continue;
        }
        ++pos_;
        apply(st);
        if (st.op == Op::Key) return;
    }
}

// A loop on the clock alone that hints still lets a unit pass every
// kClockOnlyReads reads.
void ScriptHost::idle(uint64_t until) {
    // The units the polls let pass in the program's last two turns of its
    // waiting loop (from one hint to the next).
    const uint32_t turn = turn_units_, before = last_turn_;
    last_turn_ = turn_units_;
    turn_units_ = 0;
    if (used_up() || until <= clock_ || machine_->pending() != 0) return;
    const Step& st = script_.steps[pos_];
    if (st.op != Op::Wait || waited_ == 0 || turn == 0 || turn != before) return;
    // Inside the wait every poll lets a unit pass. Skip whole turns that
    // stay inside it, and none that might read the clock at `until`: the
    // program then reads the clock at the values it reads poll by poll,
    // and the script goes on at the same polls.
    const uint64_t ahead = until - clock_, units = ahead / kUnit + (ahead % kUnit != 0);
    const uint64_t turns = std::min<uint64_t>((units + turn - 1) / turn - 1, (st.units - waited_) / turn);
    const uint32_t n = uint32_t(turns) * turn;
    if (n == 0) return;
    clock_ += uint64_t(n) * kUnit;
    since_quiet_ = 0;
    since_event_ = int(std::min<uint64_t>(uint64_t(since_event_) + n, kGiveUpPolls));
    waited_ += n;
    if (waited_ >= st.units) {
        waited_ = 0;
        ++pos_;
    }
}

uint64_t ScriptHost::clock_reading() {
    // A loop that waits on the clock alone never polls: let time pass for
    // it, inside a wait out of that wait.
    if (++clock_reads_ >= kClockOnlyReads) {
        clock_reads_ = 0;
        if (!used_up() && script_.steps[pos_].op == Op::Wait)
            pass_unit();
        else
            clock_ += kUnit;
    }
    return clock_;
}

// Clearing both counters makes the next step wait until the program has taken this event.
void ScriptHost::apply(const Step& st) {
    since_quiet_ = 0;
    since_event_ = 0;
    switch (st.op) {
    case Op::Move:
        x_ = st.x;
        y_ = st.y;
        // The driver counts two units per pixel across and one down, so pixel 100,50 is sent as
        // 200,50.
        machine_->mouse(2 * x_, y_, buttons_);
        break;
    case Op::Down:
        // Presses add up: left and then right gives 3. Up releases them all.
        buttons_ |= st.buttons;
        machine_->mouse(2 * x_, y_, buttons_);
        break;
    case Op::Up:
        buttons_ = 0;
        machine_->mouse(2 * x_, y_, buttons_);
        break;
    case Op::Key: key(st); break;
    case Op::Hold:
        flags_ = st.on ? uint8_t(flags_ | st.flag) : uint8_t(flags_ & ~st.flag);
        machine_->shiftflags(flags_);
        break;
    case Op::Wait:
    case Op::Shot: break;
    }
}

// A character code of 0 marks an extended key, sent as 0 and then its scan code. Alt is tested
// before Ctrl and wins when both are held. A held shift does not change the character.
void ScriptHost::key(const Step& st) {
    if (st.ch == 0) {
        machine_->key(0);
        machine_->key(st.scan);
        return;
    }
    int scan = letter_scan(st.ch);
    if (scan && (flags_ & 0x08)) {  // Alt+letter: 0 and the letter's scan code
        machine_->key(0);
        machine_->key(scan);
    } else if (scan && (flags_ & 0x04)) {  // Ctrl+letter: 1 to 26
        // Keeps the low five bits, so 'c' (0x63) and 'C' (0x43) both give 3.
        machine_->key(st.ch & 0x1F);
    } else {
        machine_->key(st.ch);
    }
}

void ScriptHost::shot(const Step& st) {
    pc::Picture pic;
    machine_->picture(pic);
    std::string where = "line " + std::to_string(st.line) + ": shot " + st.file;
    // stop does not return, so the writer below gets only positive sizes.
    if (pic.width <= 0 || pic.height <= 0) stop(2, "k2chr: " + where + ": the screen is in text mode");
    std::string err;
    if (!write_indexed_png(st.file, pic.width, pic.height, pic.index.data(), pic.dac, err))
        stop(2, "k2chr: " + where + ": " + err);
}

std::unique_ptr<ScriptHost> make_script_host_from(const std::string& path, std::unique_ptr<host::Machine> machine) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "k2chr: cannot read script %s\n", path.c_str());
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        std::fprintf(stderr, "k2chr: cannot read script %s\n", path.c_str());
        return nullptr;
    }
    Script script;
    std::string err;
    // The path serves as the name, so errors read FILE:LINE: text.
    if (!parse_script(text.str(), path, script, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return nullptr;
    }
    return std::make_unique<ScriptHost>(std::move(script), std::move(machine));
}

}  // namespace headless

std::unique_ptr<pc::Host> make_script_host(const std::string& script_path) {
    return headless::make_script_host_from(script_path, host::pc_machine());
}
