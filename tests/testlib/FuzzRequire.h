#pragma once
// A fuzz target's check of a property that must hold for every input: a failed one aborts, which the
// fuzzer (and the corpus replay) reports as a crash with the input that caused it.
#include <cstdlib>

inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}
