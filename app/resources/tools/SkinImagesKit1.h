#pragma once
// The pictures of the widget kit's controls: the dialog close button, the notice's line and folder
// icons, the PTZ pad and the calendar's arrows.
#include <vector>

#include "SkinImages.h"

void AppendKit1Pictures(std::vector<Picture>& pictures);
