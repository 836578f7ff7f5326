#pragma once
// A shown split window for the video benchmarks: a CPaneron of one page of n panes (n = 16 or 64),
// sized so that every pane's picture label is exactly the given size, on the display the program runs on.

#include <QSize>
#include <memory>
#include <vector>

class CPaneron;
class QMyLabel;

namespace bench {

// The window, shown and exposed, with its n labels in pane order; null (and a message on standard error)
// when the display did not show it at that size within 10 s.
std::unique_ptr<CPaneron> ShowWall(int n, QSize pane, std::vector<QMyLabel*>& labels);

} // namespace bench
