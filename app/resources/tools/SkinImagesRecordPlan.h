#pragma once
// The pictures of the record-plan pages: the fills of the three record types (rows and legend of a
// day table), the navigation buttons' icon strips, a channel tile's picture and the Run switch.
#include <vector>

#include "SkinImages.h"

void AppendRecordPlanPictures(std::vector<Picture>& pictures);
