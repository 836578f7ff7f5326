#pragma once
// The pictures of the widget kit's line edits, delegates and check-box lists: the search and edit
// button strips (four 18-pixel states side by side: normal, hover, pressed, disabled), the browse
// button and the check marks.
#include "SkinPicture.h"

// Writes them for one skin; false when a file cannot be written.
bool DrawWidgetKitControlPictures(const QString& out, const Theme& theme);
