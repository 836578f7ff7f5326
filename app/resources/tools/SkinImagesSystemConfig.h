#pragma once
// The pictures of the system configuration dialog: its section buttons (selected: the accent; not
// selected: a quiet panel with a thin edge) and the sound preview button (a speaker, plain and on the
// hover background), and the arrows of its lists and spin boxes.
#include <vector>

#include "SkinImages.h"

void AppendSystemConfigPictures(std::vector<Picture>& pictures);
