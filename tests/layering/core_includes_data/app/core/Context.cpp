#include "Context.h"
#include "Store.h"
