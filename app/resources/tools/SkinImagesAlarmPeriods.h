#pragma once
// The pictures of the arming-time editor: the fill of an armed period, the draw and erase cursors
// of a day bar, and the pencil of a day's set button.
#include <vector>

#include "SkinImages.h"

void AppendAlarmPeriodPictures(std::vector<Picture>& pictures);
