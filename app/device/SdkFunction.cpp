/*
 * Looks up an exported function by name in a module opened with dlopen.
 */
#include "SdkFunction.h"

#include <dlfcn.h>

void* ResolveSdkFunction(void* module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return dlsym(module, name);
}
