/*
 * Lays out the week editor as a grid built from a row table, with one label, bar and set button
 * per day. Each button's click is traced back to its day by finding the sender in the button
 * array. SetDefenceWeek points every bar at its day of the bound week. EditDay runs the period
 * dialog and, on OK, writes the result into each chosen day of that same week and repaints those
 * bars.
 */
#include "CDefenceTimeWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "CDefTimeSet.h"
#include "CInitLanguage.h"
#include "CTimeWidget.h"

namespace {

// gridRow places the day's label and button; Sunday's bar does not use it and spans rows 0 and 1
// instead.
struct Row {
    int gridRow;
    const char* label;
    const char* text;
    const char* bar;
    const char* button;
};
// Sunday to Saturday. Grid row 0 holds the "Week Plan" title beside the top of Sunday's bar, which
// spans rows 0 and 1 so that its hour scale stands above the other bars; row 6 stays empty.
constexpr Row kRows[DefenceWeek::kDays] = {
    {1, "labSun", TEXT_KEY("EventCfg.Sunday"), "timeSun", "btnSetSun"},
    {2, "labMon", TEXT_KEY("EventCfg.Monday"), "timeMon", "btnSetMon"},
    {3, "labTues", TEXT_KEY("EventCfg.Tuesday"), "timeTues", "btnSetTues"},
    {4, "labWed", TEXT_KEY("EventCfg.Webnesday"), "timeWeb", "btnSetWed"},
    {5, "labThurs", TEXT_KEY("EventCfg.Thursday"), "timeThurs", "btnSetThurs"},
    {7, "labFri", TEXT_KEY("EventCfg.Friday"), "timeFri", "btnSetFri"},
    {8, "labSatur", TEXT_KEY("EventCfg.Saturday"), "timeSatur", "btnSetSatur"},
};

} // namespace

CDefenceTimeWidget::CDefenceTimeWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CDefenceTimeWidget"));
    resize(586, 400);
    setMinimumHeight(400);
    setMaximumHeight(400);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(15);

    auto* title = new QLabel(Translate("EventCfg.Week Plan"), this);
    title->setObjectName(QStringLiteral("labweek"));
    grid->addWidget(title, 0, 0);

    for (int d = 0; d < DefenceWeek::kDays; ++d) {
        const Row& row = kRows[d];
        auto* label = new QLabel(Translate(row.text), this);
        label->setObjectName(QLatin1String(row.label));
        grid->addWidget(label, row.gridRow, 0);

        m_days[d] = new CTimeWidget(this);
        m_days[d]->setObjectName(QLatin1String(row.bar));
        // Sunday's bar starts at row 0 beside the title, so its hour scale sits above the other
        // bars while its own bar lines up with the Sunday label.
        if (d == 0) {
            m_days[d]->SetShowScale(true);
            grid->addWidget(m_days[d], 0, 1, 2, 1);
        } else {
            grid->addWidget(m_days[d], row.gridRow, 1);
        }

        m_setButtons[d] = new QPushButton(this);
        m_setButtons[d]->setObjectName(QLatin1String(row.button));
        m_setButtons[d]->setMaximumSize(18, 18);
        grid->addWidget(m_setButtons[d], row.gridRow, 2, Qt::AlignCenter);
        // All seven buttons share one slot, which tells them apart by sender.
        connect(m_setButtons[d], &QPushButton::clicked, this, &CDefenceTimeWidget::slot_setclick);
    }
    grid->setColumnStretch(1, 1);
    // Rows of equal height, so that Sunday's bar (two rows and the spacing between them) keeps the
    // height of the others below its scale.
    for (int r = 0; r <= kRows[DefenceWeek::kDays - 1].gridRow; ++r)
        grid->setRowStretch(r, r == 6 ? 0 : 1);
}

void CDefenceTimeWidget::SetDefenceWeek(DefenceWeek* week)
{
    // The pointer is stored as given; EditDay checks it for null before every edit.
    m_week = week;
    for (int d = 0; d < DefenceWeek::kDays; ++d)
        m_days[d]->SetPeriods(week ? &week->day[d] : nullptr);
}

void CDefenceTimeWidget::slot_setclick()
{
    // When the slot is called directly, sender() matches no button, the search misses and nothing
    // is edited.
    const auto it = std::find(m_setButtons.begin(), m_setButtons.end(), sender());
    if (it != m_setButtons.end())
        EditDay(int(it - m_setButtons.begin()));
}

void CDefenceTimeWidget::EditDay(int day)
{
    if (!m_week || day < 0 || day >= DefenceWeek::kDays)
        return;
    // A fresh dialog for each edit, on the stack: nothing from a previous edit carries over, and
    // the dialog is gone when EditDay returns.
    CDefTimeSet dialog;
    dialog.SetPeriods(m_week->day[day]);
    dialog.SetDay(day);
    // Cancel leaves the week untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (int d = 0; d < DefenceWeek::kDays; ++d) {
        // The copy choice decides which days receive the result. For example, editing Monday with
        // Friday also ticked writes the same periods into days 1 and 5 and repaints those two
        // bars.
        if (!dialog.CopyChoice().IsSet(d))
            continue;
        DayPeriods::ToDefence(dialog.Result(), m_week->day[d]);
        m_days[d]->update();
    }
}
