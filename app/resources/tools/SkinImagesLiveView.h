#pragma once
// The live-view page's own pictures: the three left tab buttons (checked and unchecked, each with a
// hover look) and the e-map and tour buttons of the video window's tool bar.
#include <vector>

#include "SkinImages.h"

void AppendLiveViewPictures(std::vector<Picture>& pictures);
