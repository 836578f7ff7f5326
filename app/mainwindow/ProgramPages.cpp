#include "ProgramPages.h"

#include "CGuiCenter.h"
#include "CLiveViewWidget.h"
#include "CUsersWidget.h"

QWidget* MakeProgramPage(int type, int liveIndex)
{
    switch (type) {
    case CGuiCenter::kLiveView:
        if (liveIndex < 0 || liveIndex >= CGuiCenter::kLivePages)
            return nullptr;
        return new CLiveViewWidget(liveIndex, nullptr);
    case CGuiCenter::kUsers:
        return new CUsersWidget;
    default:
        return CGuiCenter::MakePlaceholder(type);
    }
}
