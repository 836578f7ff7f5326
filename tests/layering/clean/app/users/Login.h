#pragma once
#include "Box.h"
