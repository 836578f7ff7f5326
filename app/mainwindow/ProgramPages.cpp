#include "ProgramPages.h"

#include "CGuiCenter.h"

QWidget* MakeProgramPage(int type, int liveIndex)
{
    (void)liveIndex;
    switch (type) {
    default:
        return CGuiCenter::MakePlaceholder(type);
    }
}
