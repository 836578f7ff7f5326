// Helper process of tst_crash: installs the crash handler, then faults in the way argv[1] names.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "CrashReport.h"

namespace {

// Volatile keeps the compiler from treating the divisor as a known zero, so the division by zero
// happens when the program runs.
volatile int g_zero = 0;
volatile int g_sink = 0;

// Noinline keeps the division in a frame of its own rather than folded into main.
__attribute__((noinline)) int Divide(int a, int b)
{
    return a / b;
}

#pragma GCC diagnostic ignored "-Winfinite-recursion"
// Each call puts a 4096-byte array on the stack and reads it after the recursive call returns, so
// no frame can be dropped and the stack runs out.
int Recurse(int depth)
{
    volatile char pad[4096];
    pad[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + pad[0];
}

} // namespace

int main(int argc, char** argv)
{
    // The handler must be in place before any of the faults below.
    InstallCrashHandler();
    const char* how = argc > 1 ? argv[1] : "segv";
    if (!std::strcmp(how, "segv")) {
        volatile int* p = nullptr;
        *p = 1;
    } else if (!std::strcmp(how, "abort")) {
        std::abort();
    } else if (!std::strcmp(how, "fpe")) {
        g_sink = Divide(1, g_zero);
    } else if (!std::strcmp(how, "overflow")) {
        return Recurse(0);
    } else if (!std::strcmp(how, "thread")) {
        // The fault happens on a second thread, at an address just above null.
        std::thread t([] {
            volatile int* p = reinterpret_cast<int*>(16);
            *p = 1;
        });
        t.join();
    }
    return 0;
}
