#pragma once
// The pictures of the users and roles page: the role and user icons of its tree (three 16-pixel
// strips side by side; the dark skin uses the first, the light skin the third) and the add-role,
// add-user and delete buttons (four 18-pixel states side by side: normal, hover, pressed,
// disabled).
#include <vector>

#include "SkinImages.h"

void AppendUsersPagePictures(std::vector<Picture>& pictures);
