#pragma once
#include <QString>
#include "Record.h"
