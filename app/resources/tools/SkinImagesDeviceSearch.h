#pragma once
// The pictures of the LAN search dialog: its refresh and network-settings buttons, four 16-pixel
// strips side by side (normal, hover, pressed, and the light skin's normal), cut by the dialog.
#include <vector>

#include "SkinImages.h"

void AppendDeviceSearchPictures(std::vector<Picture>& pictures);
