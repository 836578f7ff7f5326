#pragma once
#include "../logic/Router.h"
