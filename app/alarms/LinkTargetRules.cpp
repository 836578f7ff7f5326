/*
 * Mirrors one alarm linkage item's video targets as table rows kept sorted by pane, with one row
 * per pane. Rows change only in AddRow and RemoveRow, and RemoveRow also takes the target out of
 * the item, so Drop, Exchange and Fill keep both lists in step by going through them. Drop and
 * Exchange put a target into the item before calling AddRow, which expects it there.
 */
#include "LinkTargetRules.h"

#include <iterator>
#include <limits>

LinkTargetTable::LinkTargetTable(DeviceLookup lookup) : m_lookup(std::move(lookup)) {}

void LinkTargetTable::Bind(AlarmLinkItem* item)
{
    m_item = item;
    m_rows.clear();
}

void LinkTargetTable::Fill()
{
    m_rows.clear();
    if (!m_item)
        return;
    // A copy: adding a row may drop an earlier target of the same pane from the item.
    const std::vector<AlarmLinkTarget> targets = m_item->Targets();
    for (const AlarmLinkTarget& target : targets) {
        // Only known devices get a row; an unknown device's target stays in the item untouched.
        // The name is not needed, hence the null.
        if (m_lookup(target.nDevID, nullptr))
            AddRow(target);
    }
}

int LinkTargetTable::AddRow(const AlarmLinkTarget& target)
{
    int row = 0;
    // Scans for the first row whose pane is not below the target's. With panes 0, 3 and 5, pane 4
    // is inserted at row 2, while pane 3 first removes row 1 and is then inserted at that same
    // index.
    for (; row < RowCount(); ++row) {
        const int pane = m_rows[size_t(row)].nWindow;
        if (pane > target.nWindow)
            break;
        if (pane == target.nWindow) {
            RemoveRow(row);
            break;
        }
    }
    m_rows.insert(m_rows.begin() + row, target);
    return row;
}

void LinkTargetTable::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    const AlarmLinkTarget& target = m_rows[size_t(row)];
    if (m_item)
        m_item->RemoveTarget(target.nDevID, target.nChannel);
    // The erase comes last because target refers into m_rows and is still read by RemoveTarget.
    m_rows.erase(m_rows.begin() + row);
}

int LinkTargetTable::FindRowByWindow(int pane) const
{
    for (int row = 0; row < RowCount(); ++row) {
        if (m_rows[size_t(row)].nWindow == pane)
            return row;
    }
    return -1;
}

bool LinkTargetTable::Drop(int devId, int channel, int pane)
{
    // The channel must fit in int16_t because the target stores it narrowed.
    if (!m_item || pane < 0 || pane >= kPanes || channel < 0 ||
        channel > std::numeric_limits<int16_t>::max() || !m_lookup(devId, nullptr))
        return false;
    AlarmLinkTarget old;
    // A zero result means the item already holds this channel. Its row goes with it, but only if
    // the row at its pane really is this channel's.
    if (m_item->GetTarget(devId, channel, &old) == 0) {
        const int row = FindRowByWindow(old.nWindow);
        if (row >= 0 && m_rows[size_t(row)].nDevID == devId && m_rows[size_t(row)].nChannel == channel)
            RemoveRow(row);
        else // a target without a row of its own: its old settings go all the same
            m_item->RemoveTarget(devId, channel);
    }
    AlarmLinkTarget target;
    target.nDevID = devId;
    target.nChannel = int16_t(channel);
    target.nWindow = int16_t(pane);
    target.nPreset = 0;
    target.nStayTime = kDropStaySeconds;
    target.nStream = kDropStream;
    target.nDecoder = 0;
    target.nDecoderChannel = kDropDecoderChannel;
    m_item->AddTarget(target);
    // AddRow also evicts whatever row the pane held before, together with that row's target.
    AddRow(target);
    return true;
}

void LinkTargetTable::Exchange(int paneA, int paneB)
{
    if (!m_item || paneA == paneB)
        return;
    const int ra = FindRowByWindow(paneA);
    const int rb = FindRowByWindow(paneB);
    if (ra < 0 && rb < 0)
        return;
    // Takes the row's target as the item holds it (the row's copy when the item has none).
    const auto take = [this](int row) {
        AlarmLinkTarget target = m_rows[size_t(row)];
        m_item->GetTarget(target.nDevID, target.nChannel, &target);
        return target;
    };
    const auto put = [this](AlarmLinkTarget target, int pane) {
        target.nWindow = int16_t(pane);
        m_item->AddTarget(target);
        AddRow(target);
    };
    if (ra < 0 || rb < 0) {
        const int row = ra < 0 ? rb : ra;
        const AlarmLinkTarget moved = take(row);
        RemoveRow(row);
        put(moved, ra < 0 ? paneA : paneB);
        return;
    }
    const AlarmLinkTarget a = take(ra);
    const AlarmLinkTarget b = take(rb);
    // The higher row first, so that the other row's index stays valid.
    RemoveRow(ra > rb ? ra : rb);
    RemoveRow(ra > rb ? rb : ra);
    put(a, paneB);
    // Both rows are gone before either put, so neither AddRow finds the other pane occupied. A at
    // pane 2 and B at pane 5 end up as B at 2 and A at 5.
    put(b, paneA);
}

bool LinkTargetTable::EditCell(int row, int column, const QString& text, const QString& mainStreamText)
{
    if (!m_item || row < 0 || row >= RowCount())
        return false;
    AlarmLinkTarget& shown = m_rows[size_t(row)];
    AlarmLinkTarget target;
    if (m_item->GetTarget(shown.nDevID, shown.nChannel, &target) != 0)
        return false;
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    switch (column) {
    case ColPreset:
        target.nPreset =
            ok && number > 0 && number <= std::numeric_limits<int16_t>::max() ? int16_t(number) : 0;
        break;
    case ColStream:
        // The comparison is exact and untrimmed; any other text means 2.
        target.nStream = text == mainStreamText ? 1 : 2;
        break;
    case ColStay:
        target.nStayTime = ok ? number : 0;
        break;
    default:
        break;
    }
    m_item->ReplaceTarget(shown.nDevID, shown.nChannel, target);
    // The row copy is refreshed after the item, so the table shows what was stored.
    shown = target;
    return true;
}

void LinkTargetTable::SetPaneCount(int count)
{
    if (m_item)
        m_item->nWndCount = count;
}

void LinkTargetTable::SetRecord(bool on)
{
    if (m_item)
        m_item->nRecord = on ? 1 : 0;
}

void LinkTargetTable::SetRecordTime(int seconds)
{
    if (m_item)
        m_item->nTimeAfter = int16_t(seconds);
}

int LinkTargetTable::RecordTimeIndex(int seconds)
{
    // For example, 60 gives 2 and 30 gives -1.
    for (int i = 0; i < int(std::size(kRecordTimes)); ++i) {
        if (kRecordTimes[i] == seconds)
            return i;
    }
    return -1;
}

QString LinkTargetTable::OverlayText(const QString& deviceName, int channel)
{
    return deviceName + QLatin1Char(':') + QString::number(channel + 1);
}
