#pragma once
// The pictures of the device list page: the tool bar's search, add, delete, import and export icons
// (four 16-pixel frames side by side: normal in the dark skin, hover, pressed, normal in the light
// skin), the online and offline state dots (two 16-pixel columns) and the row buttons modify,
// configure, log in, log out and delete (four 18-pixel states: normal, hover, pressed, disabled).
#include <vector>

#include "SkinImages.h"

void AppendDevicesPagePictures(std::vector<Picture>& pictures);
