// Makes the program's nothrow allocations fail on request.
#pragma once

namespace failnew {

// The next nothrow new after `after` successful ones returns null; -1
// (the default) lets every one through.
void failafter(int after);

}  // namespace failnew
