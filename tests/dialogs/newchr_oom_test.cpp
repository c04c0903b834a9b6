// "Create New CHR" when memory runs out, in a child process whose address
// space is capped just above what it uses.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "dialogs/k2cemod.h"
#include "support/dlgfix.h"

#if defined(__SANITIZE_ADDRESS__)
#define K2_NO_AS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define K2_NO_AS_LIMIT 1
#endif
#endif

using namespace dlgfix;

namespace {

// Caps the address space at what is mapped now plus extra bytes.
bool capmemory(size_t extra) {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return false;
    unsigned long pages = 0;
    bool ok = std::fscanf(f, "%lu", &pages) == 1;
    std::fclose(f);
    if (!ok) return false;
    rlimit r;
    if (getrlimit(RLIMIT_AS, &r) != 0) return false;
    r.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extra;
    return setrlimit(RLIMIT_AS, &r) == 0;
}

class NewChrMemory : public DlgTest {
protected:
    void SetUp() override {
#ifdef K2_NO_AS_LIMIT
        GTEST_SKIP() << "the sanitizer's own mappings leave no room for an address-space cap";
#endif
        DlgTest::SetUp();
        saved = chrtdef;
        start(1, 16, 32, 10);
    }
    void TearDown() override {
        chrtdef = saved;
        DlgTest::TearDown();
    }
    [[noreturn]] void nopixels();
    [[noreturn]] void noworkblock(const std::string& out);
    chrtemplt saved;
};

// No room for the pixels: the message, and the old character stays.
void NewChrMemory::nopixels() {
    chrtdef = {83, 500, 500, 0, 0, 0, 0};
    uint8_t* old = cdata;
    feed("key enter\nkey a\n");
    if (!capmemory(4u << 20)) std::_Exit(3);
    gpnewchr();
    bool ok = allread() && cdata == old && cframes == 10 && cwidth == 16 && cheight == 32 &&
              cdata[7] == framepix(0, 7, 0) && textshown(shot(), 12, 12, "Sorry, out of memory. Press a key...", TEXT);
    std::_Exit(ok ? 0 : 1);
}

// Room for the pixels but not for the new work block: the program ends.
void NewChrMemory::noworkblock(const std::string& out) {
    chrtdef = {1, 500, 500, 0, 0, 0, 0};  // pixels 500001 bytes, work block 750001
    feed("key enter\n");
    if (!std::freopen(out.c_str(), "w", stdout)) std::_Exit(3);
    if (!capmemory(1u << 20)) std::_Exit(3);
    gpnewchr();
    std::_Exit(1);
}

TEST_F(NewChrMemory, NoPixelBlockKeepsTheOldCharacter) { EXPECT_EXIT(nopixels(), ::testing::ExitedWithCode(0), ""); }

TEST_F(NewChrMemory, NoWorkBlockEndsTheProgram) {
    const std::string out = path("out.txt");
    EXPECT_EXIT(noworkblock(out), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(k2test::read_file(out), "Not enough memory. Aborting program.\n");
}

}  // namespace
