#include "Context.h"
