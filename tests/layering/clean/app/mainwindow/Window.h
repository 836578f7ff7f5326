#pragma once
#include "Login.h"
