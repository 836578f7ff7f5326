#pragma once
#include "Wire.h"
