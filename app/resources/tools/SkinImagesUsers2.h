#pragma once
// The pictures of the first-run wizard and the password reset: the two step banners of the wizard
// (current and other step, as chevrons that interlock where the second overlaps the first) and the
// information sign before the dialogs' headlines.
#include <vector>

#include "SkinImages.h"

void AppendUsers2Pictures(std::vector<Picture>& pictures);
