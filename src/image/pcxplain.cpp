// The PCX codec for any machine: plain C++, eight bytes a word
// (pcxplaindec.cpp and pcxplainenc.cpp).
#include "image/pcxcodec.h"

namespace {

bool always() { return true; }

}  // namespace

const pcxcodec pcxplaincodec = {"plain", always, pcxplaindecode, pcxplainencoderow};
