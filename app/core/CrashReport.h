#pragma once
// The crash report "Test.dmp": a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) on any
// thread writes the signal, the faulting address, a backtrace and /proc/self/maps to the file in the
// process's current directory, readable by its owner only (what stands at the name, an earlier report
// or a link, is replaced; nothing is ever written through a link), then the signal is raised again with
// its default action, so the process still ends as it would have. The handler runs on an alternate
// stack (a stack overflow of the thread that installed it can still be reported; other threads
// report on their own stack) and uses only async-signal-safe calls.

// Installs the handler for the whole process, writing to path (kept; relative paths are taken
// relative to the current directory at the time of the fault). Call once, early, on the GUI thread.
void InstallCrashHandler(const char* path = "Test.dmp");
// The path the handler writes to (as given to InstallCrashHandler; relative to the current directory).
// GUI thread, after InstallCrashHandler.
const char* CrashReportPath();

// Writes a report for sig/faultAddress to path now: into a file made new beside it
// (".<name>.zorvik-part-<pid>-<n>", a partial file's name: the start-up recovery removes one a dead
// process left), which then replaces what stands at path (a link itself, never
// what it names). Async-signal-safe; false when no file can be made there or path cannot be replaced
// (a folder, another user's file in a sticky folder): nothing is left behind then.
bool WriteCrashDump(const char* path, int sig, const void* faultAddress);
