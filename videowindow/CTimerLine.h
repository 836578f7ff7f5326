#pragma once
// The coloured line of the playback time line: one caller-supplied colour per second of the day,
// drawn as runs of equal colour (TimeLineScale::colourRuns). A double click reports its x.
//
// GUI thread only. Owns its copy of the colours.
#include "PaneronExport.h"

#include <QFrame>
#include <vector>

class PANERON_EXPORT CTimerLine : public QFrame {
    Q_OBJECT
public:
    explicit CTimerLine(QWidget* parent = nullptr, int unused = 0);

    // Room for count values (contents undefined until SetValues).
    void AllocateValues(int count);
    // Copies count values (as many as AllocateValues gave room for) and repaints.
    void SetValues(const unsigned* values);
    int count() const { return int(m_values.size()); }

signals:
    // The x of a double click with the left button, in the line's coordinates.
    void sig_mouseDbClick(int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::vector<quint32> m_values;
};
