#pragma once
// The pictures of the main window's chrome: the new-tab launcher's tiles (Newtab/*.png) and the user
// menu's icons (TabImages/lock.png, switchuser.png, Document.png, about.png: four 16-pixel columns,
// normal dark, hover, pressed, normal light).
#include <vector>

#include "SkinImages.h"

void AppendChromePictures(std::vector<Picture>& pictures);
