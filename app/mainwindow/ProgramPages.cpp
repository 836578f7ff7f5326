#include "ProgramPages.h"

#include "CGuiCenter.h"
#include "CUsersWidget.h"

QWidget* MakeProgramPage(int type, int liveIndex)
{
    (void)liveIndex;
    switch (type) {
    case CGuiCenter::kUsers:
        return new CUsersWidget;
    default:
        return CGuiCenter::MakePlaceholder(type);
    }
}
