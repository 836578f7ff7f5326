#pragma once
// The pictures of the e-map: the hot-spot icons (camera, alarm input, map link), the map and close
// icons of its trees and hot spots, and the map view's pan, zoom and thumbnail buttons.
#include <vector>

#include "SkinImages.h"

void AppendEmapPictures(std::vector<Picture>& pictures);
