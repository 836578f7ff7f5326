#pragma once
// A shown split window for the video benchmarks: a CPaneron of one page of n panes (n = 16 or 64),
// sized so that every pane's picture label is exactly the given size, on the display the program runs on.

#include <QObject>
#include <QSize>
#include <QtGlobal>
#include <memory>
#include <vector>

class CPaneron;
class QMyLabel;

namespace bench {

// The window, shown and exposed, with its n labels in pane order; null (and a message on standard error)
// when the display did not show it at that size within 10 s.
std::unique_ptr<CPaneron> ShowWall(int n, QSize pane, std::vector<QMyLabel*>& labels);

// Hears the paints of the panes: newPicture runs for each paint that shows a picture its pane has not
// painted yet (the pane's present count is above the one it painted last), before the pane paints it.
// The labels outlive the watch. GUI thread.
class PanePaints : public QObject {
public:
    explicit PanePaints(const std::vector<QMyLabel*>& labels);
    ~PanePaints() override;

protected:
    // The pane's index and label, its present count now and the one it painted last.
    virtual void newPicture(size_t pane, QMyLabel* label, quint64 latest, quint64 before) = 0;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    const std::vector<QMyLabel*>& m_labels;
    std::vector<quint64> m_shown; // the present count each pane painted last
};

} // namespace bench
