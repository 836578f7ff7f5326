// libQuenSDK.so is quensdk_core linked whole; its exported functions are those of QuenSDK.h.
#include "QuenSDK.h"
