// Many inputs at once: chrconv png|gif|chr --out-dir DIR IN...
#pragma once
#include <functional>
#include <string>
#include <vector>

// Converts each input to DIR/NAME + ext (DIR made when missing) with job,
// on all cores; on a terminal, a progress line on standard error. At the
// end one line per failed input. Returns the worst status. Before anything
// is written, two inputs of one NAME are refused (1), and so is anything
// refused gives for the outputs, in the order of the inputs (2).
int ccbatch(const std::vector<std::string>& ins, const std::string& dir, const std::string& ext,
            const std::function<std::string(const std::vector<std::string>& outs)>& refused,
            const std::function<void(const std::string& in, const std::string& out)>& job);

// Runs one conversion; returns its status, with the message in msg.
int ccrunone(const std::function<void()>& job, const std::string& in, std::string& msg);
