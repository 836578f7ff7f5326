#pragma once
#include "Record.h"
#include <QString>
