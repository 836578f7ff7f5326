#pragma once
#include "Store.h"
