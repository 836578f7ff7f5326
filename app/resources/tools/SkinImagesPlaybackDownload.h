#pragma once
// The pictures of the playback page's download list: its tool buttons (pause, download, delete; four
// 16-pixel strips side by side, normal, hover, pressed and the light skin's normal, cut by CIconButton),
// the row buttons (pause, which shows play while pressed, and open; 18-pixel state strips) and the
// error mark of a failed row.
#include <vector>

#include "SkinImages.h"

void AppendPlaybackDownloadPictures(std::vector<Picture>& pictures);
