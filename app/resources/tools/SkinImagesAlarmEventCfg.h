#pragma once
// The pictures of the alarm linkage page: its on/off switches (36 x 18: on, off, and the look of a
// switch while the page has no source chosen) and the mark of an alarm type whose linkage is on.
#include <vector>

#include "SkinImages.h"

void AppendAlarmEventCfgPictures(std::vector<Picture>& pictures);
