/*
 * Edits the weekly record plan as seven CRecordTable rows, Sunday first. One record type is shared
 * by all the tables, and a dialog per day can copy its result to other days. LoadPlan reads the
 * backup period store into the tables and keeps that week as the saved copy. slot_btnSaveclick
 * writes the tables back and, only when the store's Save() succeeds, updates the saved copy and
 * emits sig_save(). HasUnsavedChanges compares the tables with that copy, so an edit undone by
 * hand counts as unchanged.
 */
#include "CRecordTimeWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CDataManager.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CRecordTable.h"
#include "CTimeSect.h"
#include "StoreErrors.h"
#include "UnwrittenFiles.h"

using namespace RecordPlan;
using DayPeriods::kDays;

namespace {

struct DayRow {
    const char* label;
    const char* text;
    const char* table;
    const char* button;
};
// The index is the day number, 0 for Sunday, shared by the tables, the set buttons and
// CTimeSect::SetDay.
constexpr DayRow kDayRows[kDays] = {
    {"labSun", TEXT_KEY("RecordPlan.Sunday"), "tableSun", "btnSetSun"},
    {"labMon", TEXT_KEY("RecordPlan.Monday"), "tableMon", "btnSetMon"},
    {"labTues", TEXT_KEY("RecordPlan.Tuesday"), "tableTues", "btnSetTues"},
    {"labWed", TEXT_KEY("RecordPlan.Webnesday"), "tableWed", "btnSetWed"},
    {"labThurs", TEXT_KEY("RecordPlan.Thursday"), "tableThurs", "btnSetThurs"},
    {"labFri", TEXT_KEY("RecordPlan.Friday"), "tableFri", "btnSetFri"},
    {"labSatur", TEXT_KEY("RecordPlan.Saturday"), "tableSatur", "btnSetSatur"},
};

QCheckBox* TypeBox(QWidget* parent, const char* name, const char* text)
{
    auto* box = new QCheckBox(Translate(text), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

CRecordTimeWidget::CRecordTimeWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CRecordTimeWidget"));
    resize(647, 388);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);

    auto* types = new QHBoxLayout;
    types->addStretch();
    m_ckbRegular = TypeBox(this, "ckbRegular", TEXT_KEY("RecordPlan.Regular"));
    m_ckbMD = TypeBox(this, "ckbMD", TEXT_KEY("RecordPlan.MD"));
    m_ckbAlarm = TypeBox(this, "ckbAlarm", TEXT_KEY("RecordPlan.Alarm"));
    for (QCheckBox* box : {m_ckbRegular, m_ckbMD, m_ckbAlarm})
        types->addWidget(box);
    outer->addLayout(types);

    auto* days = new QWidget(this);
    days->setObjectName(QStringLiteral("widget"));
    auto* grid = new QGridLayout(days);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    for (int d = 0; d < kDays; ++d) {
        m_dayLabels[d] = new QLabel(Translate(kDayRows[d].text), days);
        m_dayLabels[d]->setObjectName(QLatin1String(kDayRows[d].label));
        m_dayLabels[d]->setFixedHeight(23);
        m_tables[d] = new CRecordTable(days);
        m_tables[d]->setObjectName(QLatin1String(kDayRows[d].table));
        m_tables[d]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_setButtons[d] = new QPushButton(days);
        m_setButtons[d]->setObjectName(QLatin1String(kDayRows[d].button));
        m_setButtons[d]->setFixedSize(18, 18);
        // The day label and the set button sit level with the table's rows, below its top band.
        grid->addWidget(m_dayLabels[d], d, 0, Qt::AlignBottom);
        grid->addWidget(m_tables[d], d, 1);
        grid->addWidget(m_setButtons[d], d, 2, Qt::AlignBottom);
    }
    outer->addWidget(days, 1);
    // Only the top table draws the hour scale; the others leave their top band empty.
    m_tables[0]->SetShowScale(true);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_btnSave = new QPushButton(Translate("RecordPlan.Save"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setMinimumSize(75, 23);
    bottom->addWidget(m_btnSave);
    outer->addLayout(bottom);

    LoadPlan();
    // setChecked does not emit clicked, so the tables get their record type from the explicit call
    // below.
    m_ckbRegular->setChecked(true);
    SetRecordType(kRegularMask);

    for (QCheckBox* box : {m_ckbRegular, m_ckbMD, m_ckbAlarm})
        connect(box, &QCheckBox::clicked, this, &CRecordTimeWidget::slot_ckbclick);
    for (QPushButton* button : m_setButtons)
        connect(button, &QPushButton::clicked, this, &CRecordTimeWidget::slot_setclick);
    connect(m_btnSave, &QPushButton::clicked, this, &CRecordTimeWidget::slot_btnSaveclick);
}

void CRecordTimeWidget::LoadPlan()
{
    const RecordWeek week = ReadWeek(CDataManager::GetInstance()->GetBackupPeriodStore());
    for (int d = 0; d < kDays; ++d)
        m_tables[d]->SetPeriods(week[d]);
    m_savedWeek = Week();
}

bool CRecordTimeWidget::HasUnsavedChanges() const
{
    return Week() != m_savedWeek;
}

RecordWeek CRecordTimeWidget::Week() const
{
    RecordWeek week{};
    for (int d = 0; d < kDays; ++d)
        week[d] = m_tables[d]->Periods();
    return week;
}

void CRecordTimeWidget::SetRecordType(int mask)
{
    for (CRecordTable* table : m_tables)
        table->SetRecordType(mask);
}

void CRecordTimeWidget::slot_ckbclick()
{
    auto* clicked = qobject_cast<QCheckBox*>(sender());
    if (!clicked)
        return;
    // The boxes act as a radio group: a click on the checked box has Qt uncheck it first, and this
    // loop checks it again.
    for (QCheckBox* box : {m_ckbRegular, m_ckbMD, m_ckbAlarm})
        box->setChecked(box == clicked);
    SetRecordType(clicked == m_ckbMD ? kMotionMask : clicked == m_ckbAlarm ? kAlarmMask : kRegularMask);
}

void CRecordTimeWidget::slot_setclick()
{
    // day stays 0 when the sender matches no set button.
    int day = 0;
    for (int d = 0; d < kDays; ++d)
        if (sender() == m_setButtons[d])
            day = d;
    EditDay(day);
}

void CRecordTimeWidget::EditDay(int day)
{
    if (day < 0 || day >= kDays)
        return;
    CTimeSect dialog;
    dialog.SetPeriods(m_tables[day]->Periods());
    dialog.SetDay(day);
    // Any result other than 1 leaves every table as it was.
    if (dialog.exec() != 1)
        return;
    const RecordDay result = dialog.Periods();
    // Only the days the dialog marks through CopyDay receive the result; every other day keeps its
    // periods.
    for (int d = 0; d < kDays; ++d)
        if (dialog.CopyDay(d))
            m_tables[d]->SetPeriods(result);
}

void CRecordTimeWidget::slot_btnSaveclick()
{
    CXmlBackupPeriodTimeManager& store = CDataManager::GetInstance()->GetBackupPeriodStore();
    WriteWeek(Week(), store);
    // On failure m_savedWeek is left as it was, so the page still counts as unsaved, and AskToSave
    // sees no sig_save() from this view.
    if (store.Save() != 0) {
        // Nothing new reached the file: no restart is offered for it.
        qWarning("record plan: backupPeriod.xml could not be written; the change is kept for a later write");
        CInformation box;
        // A write that failed is kept and written later; a damaged file is kept as it is.
        box.setText(UnwrittenFiles::Instance()->IsUnwritten(store.GetPath())
                        ? Translate(kPlanNotSavedKey).arg(LastStoreError())
                        : Translate(kPlanFileKeptKey));
        box.exec();
        return;
    }
    // The saved copy changes only after the file was written.
    m_savedWeek = Week();
    emit sig_save();
}
