#pragma once
// The pictures of the main window's load popup and floating alarm badge: TabImages/menu_background.png
// (the popup's panel) and TabImages/alarm_widget.png / alarm_widget_s.png (the badge's two blink
// phases).
#include <vector>

#include "SkinImages.h"

void AppendFramePartPictures(std::vector<Picture>& pictures);
