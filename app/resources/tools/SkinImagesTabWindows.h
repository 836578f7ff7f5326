#pragma once
// The captioned tab pictures of the tab bars (TabImages/Home.png, Monitor_normal.png, ...): a page's
// glyph in the upper 44 rows of a 100 x 64 picture; the program writes the tab's title into the band
// below it (CAppContext::MakeCaptionPixmap). The light skin shows them in place of tab texts.
#include <vector>

#include "SkinImages.h"

void AppendTabWindowPictures(std::vector<Picture>& pictures);
