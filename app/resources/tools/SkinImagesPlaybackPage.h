#pragma once
// The playback page's own pictures: its two left tab buttons (checked and unchecked) and their icons,
// the Device tab's recorder and the Local tab's folder, each bright (selected tab) and dim.
#include <vector>

#include "SkinImages.h"

void AppendPlaybackPagePictures(std::vector<Picture>& pictures);
