/*
 * Builds the day-period form in one grid: a header row, six section rows (label, begin edit,
 * separator, end edit and, with fixedMask 0, three type boxes), a group of day boxes with copy to
 * all, and the OK and Cancel row. ShowSection and SetDay fill the form before exec. Day-box clicks
 * keep the CopyDays choice and the copy-all box in step. OK reads the edits back as seconds and
 * merges them with SectionsToDay, then either shows the begin-after-end message and stays open or
 * stores the result and accepts.
 */
#include "CDayPeriodDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimeEdit>
#include <algorithm>

#include "CInformation.h"
#include "CInitLanguage.h"

using namespace DayPeriods;

namespace {

// ShownTime maps a second count to one a time edit can show, which SplitSeconds then breaks into
// hours, minutes and seconds for the QTime.
QTime TimeOf(int seconds)
{
    int h = 0, m = 0, s = 0;
    SplitSeconds(ShownTime(seconds), &h, &m, &s);
    return QTime(h, m, s);
}

// Seconds since midnight; for example 08:30:15 gives 8*3600 + 30*60 + 15 = 30615.
int SecondsOf(const QTime& t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// Each edit shows and edits the time to the second, and its object name is numbered by section.
QTimeEdit* TimeEdit(QWidget* parent, const QString& name, const QTime& time)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edit->setTime(time);
    edit->setMinimumHeight(23);
    return edit;
}

} // namespace

CDayPeriodDialog::CDayPeriodDialog(QWidget* parent, const QSize& formSize, int fixedMask)
    : CTitleDialog(parent, true), m_fixedMask(fixedMask)
{
    // fixedMask 0 is the only case that builds the type labels and type boxes.
    const bool types = fixedMask == 0;
    // Without type boxes the form has four columns; with them a spacer column and three box columns.
    const int columns = types ? 8 : 4;
    QWidget* central = addInnerForm(formSize);
    auto* grid = new QGridLayout(central);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_lbStart = new QLabel(central);
    m_lbStart->setObjectName(QStringLiteral("m_lbStart"));
    m_lbStop = new QLabel(central);
    m_lbStop->setObjectName(QStringLiteral("m_lbStop"));
    grid->addWidget(m_lbStart, 0, 1, Qt::AlignCenter);
    grid->addWidget(m_lbStop, 0, 3, Qt::AlignCenter);
    // The spacer takes column 4 over rows 0 and 1, and the three type labels sit in columns 5 to 7
    // above their boxes.
    if (types) {
        static const char* const kTypeLabels[kTypes] = {"labRegular", "labMD", "labAlarm"};
        grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 4, 2, 1);
        for (int t = 0; t < kTypes; ++t) {
            m_typeLabels[t] = new QLabel(central);
            m_typeLabels[t]->setObjectName(QLatin1String(kTypeLabels[t]));
            grid->addWidget(m_typeLabels[t], 0, 5 + t, Qt::AlignCenter);
        }
    }

    static const char* const kSeparators[kSlots] = {"label",   "label_5", "label_6",
                                                    "label_7", "label_8", "label_9"};
    // Row i + 1 holds section i; rows 1 to 6 are the sections, row 7 the day group and row 8 the
    // buttons.
    for (int i = 0; i < kSlots; ++i) {
        const QString n = QString::number(i + 1);
        m_sectionLabels[i] = new QLabel(central);
        m_sectionLabels[i]->setObjectName(QStringLiteral("m_lbSect_") + n);
        m_begins[i] = TimeEdit(central, QStringLiteral("m_edbeg") + n, QTime(0, 0, 0));
        m_ends[i] = TimeEdit(central, QStringLiteral("m_edend") + n, QTime(23, 59, 59));
        auto* separator = new QLabel(QStringLiteral("——"), central);
        separator->setObjectName(QLatin1String(kSeparators[i]));
        separator->setAlignment(Qt::AlignCenter);
        grid->addWidget(m_sectionLabels[i], i + 1, 0);
        grid->addWidget(m_begins[i], i + 1, 1);
        grid->addWidget(separator, i + 1, 2);
        grid->addWidget(m_ends[i], i + 1, 3);
        // Without type boxes these entries stay null, which ShowSection and ApplyTexts test before
        // use and slot_onBtnOk never reaches.
        for (int t = 0; types && t < kTypes; ++t) {
            m_typeBoxes[i][t] = new QCheckBox(central);
            m_typeBoxes[i][t]->setObjectName(QStringLiteral("ckb") + n + QString::number(t + 1));
            grid->addWidget(m_typeBoxes[i][t], i + 1, 5 + t, Qt::AlignCenter);
        }
    }
    if (types) {
        m_sectionLabels[0]->setFixedWidth(80);
        m_lbStart->setFixedHeight(20);
        m_lbStop->setFixedHeight(20);
    }

    auto* group = new QGroupBox(central);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* days = new QGridLayout(group);
    days->setObjectName(QStringLiteral("gridLayout_2"));
    m_copyAll = new QCheckBox(group);
    m_copyAll->setObjectName(QStringLiteral("m_copyall_checkbox"));
    days->addWidget(m_copyAll, 0, 0, 1, 2);
    static const char* const kDayBoxes[kDays] = {"m_ckSun",  "m_skMon", "m_cktue", "m_ckwed",
                                                 "m_cksurs", "m_ckfr",  "m_cksat"};
    // Non-exclusive, so several days can be chosen; the button ids 0 to 6 are the day numbers
    // slot_buttonClicked reads back.
    m_dayGroup = new QButtonGroup(this);
    m_dayGroup->setExclusive(false);
    for (int d = 0; d < kDays; ++d) {
        m_dayBoxes[d] = new QCheckBox(group);
        m_dayBoxes[d]->setObjectName(QLatin1String(kDayBoxes[d]));
        m_dayGroup->addButton(m_dayBoxes[d], d);
        // Days 0 to 3 go on row 1 and days 4 to 6 on row 2, under the copy-all box in row 0; for
        // example day 5 lands at row 2, column 1.
        days->addWidget(m_dayBoxes[d], d < 4 ? 1 : 2, d < 4 ? d : d - 4);
    }
    // The day group and the button row span every column, 8 with type boxes and 4 without.
    grid->addWidget(group, 7, 0, 1, columns);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    if (types)
        buttons->setContentsMargins(0, 0, 20, 0);
    buttons->addStretch();
    m_btnOk = new QPushButton(central);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel = new QPushButton(central);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {m_btnOk, m_btnCancel}) {
        b->setMinimumSize(70, 24);
        b->setMaximumWidth(80);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 8, 0, 1, columns);

    connect(m_btnOk, &QPushButton::clicked, this, &CDayPeriodDialog::slot_onBtnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDayPeriodDialog::slot_onBtnCancel);
    connect(m_copyAll, &QCheckBox::clicked, this, &CDayPeriodDialog::slot_CheckAll);
    // buttonClicked comes only from clicks, so SetDay's and slot_CheckAll's setChecked calls do
    // not re-enter slot_buttonClicked.
    connect(m_dayGroup, &QButtonGroup::buttonClicked, this, &CDayPeriodDialog::slot_buttonClicked);
    // Runs last because it writes into every label, box and button created above.
    ApplyTexts();
}

CDayPeriodDialog::~CDayPeriodDialog() = default;

void CDayPeriodDialog::ApplyTexts()
{
    m_lbStart->setText(Translate("RecordPlan.StartTime"));
    m_lbStop->setText(Translate("RecordPlan.StopTime"));
    static const char* const kSections[kSlots] = {
        TEXT_KEY("RecordPlan.Sect_1"), TEXT_KEY("RecordPlan.Sect_2"), TEXT_KEY("RecordPlan.Sect_3"),
        TEXT_KEY("RecordPlan.Sect_4"), TEXT_KEY("RecordPlan.Sect_5"), TEXT_KEY("RecordPlan.Sect_6")};
    for (int i = 0; i < kSlots; ++i)
        m_sectionLabels[i]->setText(Translate(kSections[i]));
    static const char* const kTypeTexts[kTypes] = {TEXT_KEY("RecordPlan.Regular"), TEXT_KEY("RecordPlan.MD"),
                                                   TEXT_KEY("RecordPlan.Alarm")};
    // The type labels exist only when the type boxes do.
    for (int t = 0; t < kTypes; ++t)
        if (m_typeLabels[t])
            m_typeLabels[t]->setText(Translate(kTypeTexts[t]));
    static const char* const kDayTexts[kDays] = {
        TEXT_KEY("RecordPlan.Sunday"),    TEXT_KEY("RecordPlan.Monday"),   TEXT_KEY("RecordPlan.Tuesday"),
        TEXT_KEY("RecordPlan.Webnesday"), TEXT_KEY("RecordPlan.Thursday"), TEXT_KEY("RecordPlan.Friday"),
        TEXT_KEY("RecordPlan.Saturday")};
    for (int d = 0; d < kDays; ++d)
        m_dayBoxes[d]->setText(Translate(kDayTexts[d]));
    m_copyAll->setText(Translate("RecordPlan.CopyAll"));
    m_btnOk->setText(Translate("RecordPlan.OK"));
    m_btnCancel->setText(Translate("RecordPlan.Cancel"));
}

void CDayPeriodDialog::ShowSection(int slot, int begin, int end, int mask)
{
    if (slot < 0 || slot >= kSlots)
        return;
    // Values outside 0..kDaySeconds are pulled to the nearer end first; for example -5 shows as
    // 00:00:00.
    m_begins[slot]->setTime(TimeOf(std::clamp(begin, 0, kDaySeconds)));
    m_ends[slot]->setTime(TimeOf(std::clamp(end, 0, kDaySeconds)));
    // Without type boxes the mask is not shown, since OK replaces it with the fixed mask.
    for (int t = 0; t < kTypes; ++t)
        if (m_typeBoxes[slot][t])
            m_typeBoxes[slot][t]->setChecked((mask & kTypeMasks[t]) != 0);
}

void CDayPeriodDialog::SetDay(int day)
{
    // Day numbers outside 0..6 are ignored and leave the choice unchanged.
    if (day < 0 || day >= kDays)
        return;
    // The copy choice learns the edited day before its box is checked and locked, so
    // EnableOtherDays reads the new day.
    m_copy.SetEditedDay(day);
    m_dayBoxes[day]->setChecked(true);
    EnableOtherDays();
}

void CDayPeriodDialog::EnableOtherDays()
{
    // Only the edited day's box is disabled, so the user cannot clear it; every other box stays
    // free.
    for (int d = 0; d < kDays; ++d)
        m_dayBoxes[d]->setEnabled(d != m_copy.EditedDay());
}

void CDayPeriodDialog::slot_onBtnOk()
{
    // All six sections are read, including ones left at their defaults.
    std::array<Section, kSlots> sections{};
    for (int i = 0; i < kSlots; ++i) {
        const int begin = SecondsOf(m_begins[i]->time());
        const int end = SecondsOf(m_ends[i]->time());
        int mask = 0;
        if (m_fixedMask != 0) {
            // A section whose times are equal is an empty period.
            mask = begin == end ? 0 : m_fixedMask;
        } else {
            // Each checked box adds its type's bit; for example regular and alarm give 4 | 1 = 5.
            for (int t = 0; t < kTypes; ++t)
                if (m_typeBoxes[i][t]->isChecked())
                    mask |= kTypeMasks[t];
        }
        sections[i] = {begin, end, mask};
    }
    Day merged{};
    // On refusal nothing is stored and the dialog stays open for another try.
    if (!SectionsToDay(sections, &merged)) {
        CInformation box(this);
        box.setText(Translate(kBeginAfterEndKey));
        box.exec();
        return;
    }
    // m_result is written only here, just before accept, so Result() carries edited data only
    // after OK.
    m_result = merged;
    accept();
}

void CDayPeriodDialog::slot_onBtnCancel()
{
    reject();
}

void CDayPeriodDialog::slot_CheckAll()
{
    // Copy to all checks or clears every day but the edited one, whose box stays checked and
    // disabled.
    const bool on = m_copyAll->isChecked();
    m_copy.SetAll(on);
    for (int d = 0; d < kDays; ++d)
        if (d != m_copy.EditedDay())
            m_dayBoxes[d]->setChecked(on);
    EnableOtherDays();
}

void CDayPeriodDialog::slot_buttonClicked(QAbstractButton* button)
{
    const int day = m_dayGroup->id(button);
    // The copy-all box takes whatever CopyDays::SetDay returns for the updated choice.
    m_copyAll->setChecked(m_copy.SetDay(day, button->isChecked()));
}
