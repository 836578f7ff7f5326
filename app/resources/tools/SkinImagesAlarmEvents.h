#pragma once
// The pictures of the event list page: the rows' done button (a tick; four 16-pixel states side by
// side: normal, hover, pressed, disabled).
#include <vector>

#include "SkinImages.h"

void AppendAlarmEventsPictures(std::vector<Picture>& pictures);
