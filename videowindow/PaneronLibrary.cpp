// libPaneron.so is paneron_core taken whole; this file only gives the shared library a source of its
// own. What leaves the library is what PANERON_EXPORT marks.
#include "PaneronExport.h"
