#pragma once
#include "Context.h"
#include "Frame.h"
