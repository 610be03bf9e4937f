// A thread's stack given back before the thread ends: its touched depth
// leaves the process, and the stack still works as a stack.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <vector>

#include "runtime/win32/rt.h"

// Pages of [low, high) that are in the process's working set.
static size_t ResidentPages(ULONG_PTR low, ULONG_PTR high) {
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages((high - low) / 4096);
    for (size_t i = 0; i < pages.size(); i++)
        pages[i].VirtualAddress = (void*)(low + i * 4096);
    if (!QueryWorkingSetEx(GetCurrentProcess(), pages.data(),
                           (DWORD)(pages.size() * sizeof pages[0])))
        return (size_t)-1;
    size_t n = 0;
    for (const auto& p : pages)
        n += p.VirtualAttributes.Valid;
    return n;
}

// Writes a pattern down `depth` bytes of stack and reads it back on the way up.
static __attribute__((noinline)) bool Deep(int32_t depth, int32_t seed) {
    volatile unsigned char block[16 * 1024];
    for (size_t i = 0; i < sizeof block; i += 512)
        block[i] = (unsigned char)(seed + i / 512);
    bool below = depth <= (int32_t)sizeof block || Deep(depth - (int32_t)sizeof block, seed + 1);
    for (size_t i = 0; i < sizeof block; i += 512)
        if (block[i] != (unsigned char)(seed + i / 512))
            return false;
    return below;
}

struct Seen {
    size_t before, after;
    bool usedAgain;
};

static DWORD WINAPI GivesBack(void* p) {
    Seen* seen = (Seen*)p;
    ULONG_PTR low = 0;
    Deep(512 * 1024, 1);   // half a megabyte surely touched, whatever the system did
    ULONG_PTR top = (ULONG_PTR)&low & ~(ULONG_PTR)4095;
    ULONG_PTR bottom = top - 512 * 1024;
    seen->before = ResidentPages(bottom, top - 128 * 1024);
    RtGiveBackStack();
    seen->after = ResidentPages(bottom, top - 128 * 1024);
    seen->usedAgain = Deep(512 * 1024, 7);
    return 0;
}

TEST(Stack, GivenBackItLeavesTheProcessAndStillWorks) {
    Seen seen = {};
    HANDLE t = CreateThread(0, 0, GivesBack, &seen, 0, 0);
    ASSERT_NE(t, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    ASSERT_NE(seen.before, (size_t)-1);
    EXPECT_GT(seen.before, 64u) << "the depth written was resident";
    EXPECT_LT(seen.after, seen.before / 8) << "and is no longer";
    EXPECT_TRUE(seen.usedAgain) << "the stack holds what is written to it again";
}
