#pragma once
// The weekly arming-time editor: seven rows, Sunday to Saturday, each a day label, a day bar
// (CTimeWidget) on which periods are drawn and erased with the mouse, and a set button that opens
// the day's period dialog (CDefTimeSet), which can also copy the day to other days. The Sunday bar
// carries the hour scale.
//
// The editor owns no schedule: it edits the bound DefenceWeek in place (bars at once, the dialog on
// OK). The week must stay alive and in place while bound; binding another week re-points the bars,
// null unbinds (the bars paint nothing, the mouse and the set buttons do nothing). There is no
// getter: the owner reads its own week.
//
// GUI thread only.
#include <QWidget>
#include <array>

#include "AlarmLinkItem.h"

class CTimeWidget;
class QLabel;
class QPushButton;

class CDefenceTimeWidget : public QWidget {
    Q_OBJECT
public:
    explicit CDefenceTimeWidget(QWidget* parent = nullptr);

    // Binds the editor to a week (null unbinds): each bar points at its day's six periods, which
    // are merged (overlapping and touching periods joined, empty ones moved to the end), and repaints.
    void SetDefenceWeek(DefenceWeek* week);
    // Opens the period dialog for a day (0 Sunday .. 6 Saturday) and runs it modally; on OK the
    // dialog's periods replace those of every day it was asked to copy to (the edited day always).
    // Nothing happens while no week is bound or for a day outside 0..6.
    void EditDay(int day);

    // The bar of a day (0 Sunday .. 6 Saturday).
    CTimeWidget* DayBar(int day) const { return m_days[day]; }

public slots:
    // A set button was clicked: edits its day.
    void slot_setclick();

private:
    std::array<CTimeWidget*, DefenceWeek::kDays> m_days{};
    std::array<QPushButton*, DefenceWeek::kDays> m_setButtons{};
    DefenceWeek* m_week = nullptr; // not owned
};
