#pragma once
#include <Writer.h>
