#pragma once
// The pictures of the widget kit's line edits, delegates and check-box lists: the search and edit
// button strips (four 18-pixel states side by side: normal, hover, pressed, disabled), the check
// marks, and the marks inside the tick boxes of item views. The browse button of the file edit shows
// Dialog/file.png of the kit's dialog pictures.
#include <vector>

#include "SkinImages.h"

void AppendKit2Pictures(std::vector<Picture>& pictures);
