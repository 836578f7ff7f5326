#pragma once
// The tour-plan page's pictures: the plan list's add and delete strips, the split pictures of the task
// tiles (one per window count), the add-task tile, the tiles' edit and delete strips and the task
// dialog's row buttons (move up, move down, delete).
#include <vector>

#include "SkinImages.h"

void AppendTourTaskPictures(std::vector<Picture>& pictures);
