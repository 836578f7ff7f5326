// libPlayApi.so is playapi_core linked whole; its exported functions are those of PlayApi.h.
#include "PlayApi.h"
