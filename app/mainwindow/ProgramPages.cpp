#include "ProgramPages.h"

#include "CGuiCenter.h"
#include "CLiveViewWidget.h"

QWidget* MakeProgramPage(int type, int liveIndex)
{
    switch (type) {
    case CGuiCenter::kLiveView:
        if (liveIndex < 0 || liveIndex >= CGuiCenter::kLivePages)
            return nullptr;
        return new CLiveViewWidget(liveIndex, nullptr);
    default:
        return CGuiCenter::MakePlaceholder(type);
    }
}
