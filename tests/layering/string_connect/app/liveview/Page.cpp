#include "Page.h"

// A comment may name SIGNAL(sig_a()) and SLOT(slot_a()) without counting.
Page::Page(QObject* window)
{
    connect(window, SIGNAL(sig_updateView()), this, SLOT(slot_updatetree()));
}
