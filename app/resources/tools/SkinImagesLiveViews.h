#pragma once
// The pictures of the live view's saved views: the view item of the view tree.
#include <vector>

#include "SkinImages.h"

void AppendLiveViewsPictures(std::vector<Picture>& pictures);
