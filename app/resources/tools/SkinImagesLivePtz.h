#pragma once
// The pictures of the live page's PTZ panel (its 18 x 18 buttons, each in a normal and a disabled
// colour) and of the cruise editor's row buttons.
#include <vector>

#include "SkinImages.h"

void AppendLivePtzPictures(std::vector<Picture>& pictures);
