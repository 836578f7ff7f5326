#pragma once
#include "Box.h"
#include "Live.h"
