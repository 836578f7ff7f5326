#pragma once
// One exported function of a device plug-in or decoder library that the program loaded at run time
// (NetSdkApi, PlaySdkApi). The function's type comes from the library's own header through decltype,
// so the program never writes a signature of its own.
//
// The address is looked up by name once, when the table that holds the function is built: a loaded
// library is never unloaded and its exports never change, so a lookup on every call would find the
// same address every time; looking it up once gives the same results without a dlsym on each audio
// block or stream frame, and leaves nothing to change after construction (no lock needed).
//
// A function the library does not export (or a table without a library) is "missing": calling it does
// nothing and gives the neutral result (0, false, 0.0, nothing); IsExported tells a missing function
// from one that really answered 0.
//
// Threads: built before the table is published, read-only afterwards; any thread may call.
#include <cstdio>

// The address of the function called name in a library opened with dlopen; null for a null module or
// a name the library does not export.
void* ResolveSdkFunction(void* module, const char* name);

// Fn is the pointer type of the exported function (decltype(&::Quenda_LoginDevice)). Traced functions
// print "--------%d\n" with the result on standard output after each call that reached the library.
template <typename Fn, bool Traced = false> class SdkFunction;

template <typename R, typename... Args, bool Traced> class SdkFunction<R (*)(Args...), Traced> {
public:
    using Pointer = R (*)(Args...);

    SdkFunction(void* module, const char* name)
        : m_name(name), m_function(reinterpret_cast<Pointer>(ResolveSdkFunction(module, name)))
    {
    }
    SdkFunction(const SdkFunction&) = delete;
    SdkFunction& operator=(const SdkFunction&) = delete;

    // Calls the library with the arguments unchanged; the neutral result when the function is missing.
    R operator()(Args... args) const
    {
        if (!m_function)
            return R();
        if constexpr (Traced) {
            const R result = m_function(args...);
            std::printf("--------%d\n", static_cast<int>(result));
            return result;
        } else {
            return m_function(args...);
        }
    }

    bool IsExported() const { return m_function != nullptr; }
    const char* Name() const { return m_name; }

private:
    const char* m_name;
    Pointer m_function;
};
