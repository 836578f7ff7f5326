#pragma once
// The pictures of the record query pane: the record types' marks in the type list (in the colours the
// time line paints the types with) and the query-condition header in its open and closed states.
#include <vector>

#include "SkinImages.h"

void AppendPlaybackQueryPictures(std::vector<Picture>& pictures);
