// Parser of the headless host's input script.
#include "host/headless/script.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace headless {

namespace {

// Turns the script text into a Script in one pass over its lines. parse_script cuts a line into a
// command word and a Line, finds the word in kCommands and runs its handler, which checks the
// arguments and then appends steps or sets a flag. Handlers answer with a string: empty means
// success, other text becomes the part of the error after NAME:LINE. The steps gather in a local
// Script, which reaches the caller only when no line has failed.
constexpr long kMaxCoord = 32767;     // driver units (2*X) stay within 16 bits
constexpr long kMaxWait = 100000000;  // clock units, about 11 days

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Both members are views into the script text and are valid only as long as it is. rest is kept
// beside args because type and key need blanks and '#' as written.
struct Line {
    std::string_view rest;               // the line after the command word
    std::vector<std::string_view> args;  // words of rest up to a comment
};

// A '#' starts a comment only at the beginning of a word: "3 4 #x" gives two words, while "a#b"
// stays one.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_blank(s[i])) ++i;
        if (i >= s.size()) break;
        if (s[i] == '#') break;  // comment to the end of the line
        size_t j = i;
        while (j < s.size() && !is_blank(s[j])) ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Only a is folded to lower case, so b must be given in lower case. The whole word must match:
// against "move", "mov" runs out at n = 3 and "moves" fails the final length test.
bool same_word(std::string_view a, const char* b) {
    size_t n = 0;
    for (; b[n]; ++n) {
        if (n >= a.size()) return false;
        if (std::tolower(static_cast<unsigned char>(a[n])) != b[n]) return false;
    }
    return n == a.size();
}

// Takes digits only, so an empty word, "-1" and "+5" are refused, while "007" gives 7. out is
// written only on success.
bool parse_number(std::string_view s, long max, long& out) {
    if (s.empty() || s.size() > 10) return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > max) return false;
    out = v;
    return true;
}

// a + 'word' + b, built by appending (GCC 12 warns wrongly on operator+ chains).
std::string said(const char* a, std::string_view word, const char* b) {
    std::string s(a);
    s += '\'';
    s.append(word);
    s += '\'';
    s += b;
    return s;
}

// Each handler appends its steps or returns an error text.
using Handler = std::string (*)(const Line& l, int line, Script& s);

// The bounds lo and hi are both included. An empty result means that the count is right, so
// handlers may index args up to lo - 1 afterwards.
std::string need_args(const Line& l, size_t lo, size_t hi, const char* usage) {
    if (l.args.size() < lo || l.args.size() > hi) return std::string("usage: ").append(usage);
    return {};
}

// The caller must have checked that args[at] and args[at + 1] exist. x and y are set only when
// both words are numbers in range.
std::string coords(const Line& l, size_t at, int& x, int& y) {
    long v[2];
    for (int i = 0; i < 2; ++i) {
        if (!parse_number(l.args[at + i], kMaxCoord, v[i]))
            return said("", l.args[at + i], " is not a coordinate (0 to 32767)");
    }
    x = static_cast<int>(v[0]);
    y = static_cast<int>(v[1]);
    return {};
}

std::string button(const Line& l, size_t at, unsigned& b) {
    if (l.args.size() <= at) {
        // A missing button word means left, so "down" equals "down left".
        b = 1;
        return {};
    }
    std::string_view w = l.args[at];
    if (same_word(w, "left"))
        b = 1;
    else if (same_word(w, "right"))
        b = 2;
    else if (same_word(w, "both"))
        b = 3;
    else
        return said("unknown button ", w, " (left, right or both)");
    return {};
}

Step make(Op op, int line) {
    Step st;
    st.op = op;
    st.line = line;
    return st;
}

std::string do_move(const Line& l, int line, Script& s) {
    if (auto e = need_args(l, 2, 2, "move X Y"); !e.empty()) return e;
    Step st = make(Op::Move, line);
    if (auto e = coords(l, 0, st.x, st.y); !e.empty()) return e;
    s.steps.push_back(st);
    return {};
}

std::string do_down(const Line& l, int line, Script& s) {
    if (auto e = need_args(l, 0, 1, "down [left|right|both]"); !e.empty()) return e;
    Step st = make(Op::Down, line);
    if (auto e = button(l, 0, st.buttons); !e.empty()) return e;
    s.steps.push_back(st);
    return {};
}

std::string do_up(const Line& l, int line, Script& s) {
    if (auto e = need_args(l, 0, 0, "up"); !e.empty()) return e;
    s.steps.push_back(make(Op::Up, line));
    return {};
}

// "click 10 20 right" becomes Move to 10,20, then Down with buttons 2, then Up, all with the same
// line number. The Move comes first so that the press happens at the new position.
std::string do_click(const Line& l, int line, Script& s) {
    if (auto e = need_args(l, 2, 3, "click X Y [left|right|both]"); !e.empty()) return e;
    Step mv = make(Op::Move, line);
    if (auto e = coords(l, 0, mv.x, mv.y); !e.empty()) return e;
    Step dn = make(Op::Down, line);
    if (auto e = button(l, 2, dn.buttons); !e.empty()) return e;
    s.steps.push_back(mv);
    s.steps.push_back(dn);
    s.steps.push_back(make(Op::Up, line));
    return {};
}

// Works on rest, not args, so that blanks and '#' are typed too: "type a #" gives three Key steps,
// 'a', ' ' and '#'. A '#' here never starts a comment.
std::string do_type(const Line& l, int line, Script& s) {
    // TEXT is everything after the one blank that follows the word.
    if (l.rest.size() < 2 || !is_blank(l.rest[0])) return "usage: type TEXT";
    for (char c : l.rest.substr(1)) {
        Step st = make(Op::Key, line);
        // Without the cast, bytes above 127 would become negative codes where char is signed.
        st.ch = static_cast<unsigned char>(c);
        s.steps.push_back(st);
    }
    return {};
}

std::string do_key(const Line& l, int line, Script& s) {
    // The name is taken as written, so that `key #` is the '#' key.
    std::string_view r = l.rest;
    size_t i = 0;
    while (i < r.size() && is_blank(r[i])) ++i;
    size_t j = i;
    while (j < r.size() && !is_blank(r[j])) ++j;
    std::string_view name = r.substr(i, j - i);
    // Only blanks or a comment may follow the name: "key # # note" is accepted, "key a b" is not.
    if (name.empty() || !split_words(r.substr(j)).empty()) return "usage: key NAME";
    Step st = make(Op::Key, line);
    if (!key_by_name(name, st.ch, st.scan)) return said("unknown key ", name, "");
    s.steps.push_back(st);
    return {};
}

std::string do_hold(const Line& l, int line, Script& s) {
    static const char* usage = "usage: hold shift|lshift|rshift|ctrl|alt on|off";
    if (l.args.size() != 2) return usage;
    struct Flag {
        const char* name;
        uint8_t bit;
    };
    static const Flag flags[] = {
        {"shift", 0x02}, {"lshift", 0x02}, {"rshift", 0x01}, {"ctrl", 0x04}, {"alt", 0x08},
    };
    Step st = make(Op::Hold, line);
    // The names differ, so at most one entry matches. shift and lshift share bit 0x02, so either
    // name can release what the other holds.
    for (const Flag& f : flags)
        if (same_word(l.args[0], f.name)) st.flag = f.bit;
    // All bits in the table are nonzero, so 0 still means that no name matched.
    if (!st.flag) return said("unknown key to hold ", l.args[0], "");
    if (same_word(l.args[1], "on"))
        st.on = true;
    else if (same_word(l.args[1], "off"))
        st.on = false;
    else
        return said("hold needs on or off, not ", l.args[1], "");
    s.steps.push_back(st);
    return {};
}

// "wait 0" is accepted and takes no time, since ScriptHost::run_shots passes over it.
std::string do_wait(const Line& l, int line, Script& s) {
    if (auto e = need_args(l, 1, 1, "wait N"); !e.empty()) return e;
    long n = 0;
    if (!parse_number(l.args[0], kMaxWait, n))
        return said("", l.args[0], " is not a number of clock units (0 to 100000000)");
    Step st = make(Op::Wait, line);
    // The limit kMaxWait is far below the range of uint32_t, so the cast loses nothing.
    st.units = static_cast<uint32_t>(n);
    s.steps.push_back(st);
    return {};
}

// The file name is a single word, so it can hold no blanks and cannot begin with '#'.
std::string do_shot(const Line& l, int line, Script& s) {
    if (auto e = need_args(l, 1, 1, "shot FILE"); !e.empty()) return e;
    Step st = make(Op::Shot, line);
    st.file = std::string(l.args[0]);
    s.steps.push_back(st);
    return {};
}

// The settings are applied when the ScriptHost is constructed, before any step runs, so they may
// not follow one that acts on the program. Shots are let through; a wait counts as an event here.
std::string before_events(const Script& s, const char* what) {
    for (const Step& st : s.steps)
        if (st.op != Op::Shot) return std::string(what).append(" must come before the first event");
    return {};
}

std::string do_nomouse(const Line& l, int, Script& s) {
    if (auto e = need_args(l, 0, 0, "nomouse"); !e.empty()) return e;
    if (auto e = before_events(s, "nomouse"); !e.empty()) return e;
    // Adds no step, so a second nomouse right after it passes before_events as well.
    s.nomouse = true;
    return {};
}

std::string do_nonearptr(const Line& l, int, Script& s) {
    if (auto e = need_args(l, 0, 0, "nonearptr"); !e.empty()) return e;
    if (auto e = before_events(s, "nonearptr"); !e.empty()) return e;
    s.nonearptr = true;
    return {};
}

// word must be in lower case, because same_word folds only the script's side.
struct Command {
    const char* word;
    Handler run;
};

const Command kCommands[] = {
    {"move", do_move},       {"down", do_down},           {"up", do_up},
    {"click", do_click},     {"type", do_type},           {"key", do_key},
    {"hold", do_hold},       {"wait", do_wait},           {"shot", do_shot},
    {"nomouse", do_nomouse}, {"nonearptr", do_nonearptr},
};

}  // namespace

// Blank and comment lines count too, so the number in an error is the one an editor shows,
// starting at 1. out is left alone on failure and error on success.
bool parse_script(std::string_view text, std::string_view name, Script& out, std::string& error) {
    Script s;
    int lineno = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack its newline. pos then becomes text.size() + 1, which ends the
        // loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineno;
        // Drops the CR of a CRLF line end, which would otherwise stick to the last word.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        size_t i = 0;
        while (i < raw.size() && is_blank(raw[i])) ++i;
        if (i == raw.size() || raw[i] == '#') continue;
        size_t j = i;
        while (j < raw.size() && !is_blank(raw[j])) ++j;
        std::string_view word = raw.substr(i, j - i);
        Line l;
        l.rest = raw.substr(j);
        l.args = split_words(l.rest);
        // Set in advance and replaced by the handler's answer, so it stays only when no command
        // matches.
        std::string err = said("unknown command ", word, "");
        for (const Command& c : kCommands) {
            if (same_word(word, c.word)) {
                err = c.run(l, lineno, s);
                break;
            }
        }
        if (!err.empty()) {
            error.assign(name);
            error += ':';
            error += std::to_string(lineno);
            error += ": ";
            error += err;
            return false;
        }
    }
    out = std::move(s);
    return true;
}

}  // namespace headless
