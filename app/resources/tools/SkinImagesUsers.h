#pragma once
// The pictures of the login dialog and the loading splash: the background card (TabImages/bg.png,
// 754 x 478, transparent outside its rounded edge), the user and password icons (four 41 x 41 strips
// side by side: the dark skin shows the first, the light skin the last) and the show-password eye.
#include <vector>

#include "SkinImages.h"

void AppendUsersPictures(std::vector<Picture>& pictures);
