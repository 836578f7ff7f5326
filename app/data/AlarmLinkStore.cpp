/*
 * Reads and writes the alarm-link XML: an AlarmLink root of AlarmDevice elements, each keyed by
 * DevID, Channel and ChannelType and holding one element per kind of kKindOrder, with Time periods
 * and Policy targets. Entries are owned in m_entries under the text key from MakeKey. Load has
 * m_file hand over the root, then clears and refills the entries through ReadXml. Save fills a new
 * document through WriteXml for m_file. Each Time read is folded into its day's slots by
 * MergePeriod.
 */
#include "AlarmLinkStore.h"

#include <QByteArray>
#include <tinyxml2.h>

namespace {

using tinyxml2::XMLElement;

// The kind elements, in the order they are written and read.
struct KindName {
    int16_t kind;
    const char* element;
};
// WriteXml and ReadXml both walk this table, so a kind missing here is neither written nor read;
// the element names are matched exactly as they are spelled.
constexpr KindName kKindOrder[] = {
    {kMotionDetect, "MotionDetecet"}, {kVideoLost, "VideoLost"}, {kAlarmSensor, "AlarmSensor"},
    {kVideoShelter, "VideoShelter"},  {kDiskFull, "DISKFul"},    {kDiskError, "DISKError"},
    {kDisconnect, "Disconnect"},      {kAnalyze, "Analyze"},
};

// Reads a required attribute into an int of any width (16-bit fields keep the low 16 bits).
template <class Int> bool ReadRequired(const XMLElement* e, const char* name, Int* out)
{
    const char* value = e->Attribute(name);
    if (!value)
        return false;
    *out = static_cast<Int>(LeadingInt(value));
    return true;
}

int ReadItem(const XMLElement* e, AlarmLinkItem* item)
{
    // All eight item attributes are required; at the first one missing, kStoreNoRequired is
    // returned and the fields read so far stay set.
    if (!ReadRequired(e, "AlarmRecord", &item->nRecord) ||
        !ReadRequired(e, "TimeBefore", &item->nTimeBefore) ||
        !ReadRequired(e, "TimeAfter", &item->nTimeAfter) || !ReadRequired(e, "Emap", &item->nEmap) ||
        !ReadRequired(e, "Capture", &item->nCapture) || !ReadRequired(e, "Sound", &item->nSound) ||
        !ReadRequired(e, "WndCount", &item->nWndCount) || !ReadRequired(e, "Open", &item->nOpen))
        return kStoreNoRequired;

    for (const XMLElement* t = e->FirstChildElement("Time"); t; t = t->NextSiblingElement("Time")) {
        int week, bh, bm, bs, eh, em, es;
        // All seven attributes of a Time are required; a missing one ends the whole read with
        // kStoreNoRequired, and periods merged before it stay in the schedule.
        if (!ReadRequired(t, "Week", &week) || !ReadRequired(t, "BeginHour", &bh) ||
            !ReadRequired(t, "BeginMin", &bm) || !ReadRequired(t, "BeginSec", &bs) ||
            !ReadRequired(t, "EndHour", &eh) || !ReadRequired(t, "EndMin", &em) ||
            !ReadRequired(t, "EndSec", &es))
            return kStoreNoRequired;
        // Days are 0..6; a period of any other day belongs to no day and is skipped.
        if (week < 0 || week >= DefenceWeek::kDays)
            continue;
        // Each period is merged into that day's fixed slots rather than appended, so overlapping
        // periods in the file may end up as one.
        AlarmLinkStore::MergePeriod(item->schedule.day[week], bh, bm, bs, eh, em, es);
    }

    for (const XMLElement* p = e->FirstChildElement("Policy"); p; p = p->NextSiblingElement("Policy")) {
        AlarmLinkTarget target;
        // Every attribute except DecoderChanner is required. target is declared inside the loop,
        // so each Policy starts from AlarmLinkTarget's defaults.
        if (!ReadRequired(p, "DevID", &target.nDevID) || !ReadRequired(p, "Channel", &target.nChannel) ||
            !ReadRequired(p, "window", &target.nWindow) || !ReadRequired(p, "stayTime", &target.nStayTime) ||
            !ReadRequired(p, "Prepoint", &target.nPreset) || !ReadRequired(p, "Decoder", &target.nDecoder) ||
            !ReadRequired(p, "Stream", &target.nStream))
            return kStoreNoRequired;
        // Written by every save; files from before it was kept read back as no decoder channel.
        if (const char* value = p->Attribute("DecoderChanner"))
            target.nDecoderChannel = static_cast<int16_t>(LeadingInt(value));
        item->AddTarget(target);
    }
    return kStoreOk;
}

unsigned AsUnsigned(int value)
{
    return static_cast<unsigned>(value);
}

// Writes one kind's element: its eight scalar attributes, then one Time per non-empty period of
// each day in day order, then one Policy per target in the order GetFirstTarget and GetNextTarget
// give.
void WriteItem(tinyxml2::XMLDocument& doc, XMLElement* parent, const char* name, AlarmLinkItem* item)
{
    XMLElement* e = doc.NewElement(name);
    e->SetAttribute("AlarmRecord", int(item->nRecord));
    e->SetAttribute("TimeBefore", int(item->nTimeBefore));
    e->SetAttribute("TimeAfter", int(item->nTimeAfter));
    e->SetAttribute("Emap", int(item->nEmap));
    e->SetAttribute("Capture", int(item->nCapture));
    e->SetAttribute("Sound", int(item->nSound));
    e->SetAttribute("WndCount", item->nWndCount);
    e->SetAttribute("Open", int(item->nOpen));

    for (int week = 0; week < DefenceWeek::kDays; ++week) {
        for (const DefencePeriod& p : item->schedule.day[week]) {
            if (p.Begin() >= p.End())
                continue; // empty or inverted: nothing to arm
            XMLElement* t = doc.NewElement("Time");
            t->SetAttribute("Week", week);
            t->SetAttribute("BeginHour", p.nBeginHour);
            t->SetAttribute("BeginSec", p.nBeginSec);
            t->SetAttribute("BeginMin", p.nBeginMin);
            t->SetAttribute("EndHour", p.nEndHour);
            t->SetAttribute("EndSec", p.nEndSec);
            t->SetAttribute("EndMin", p.nEndMin);
            e->InsertEndChild(t);
        }
    }

    AlarmLinkTarget target;
    for (int rc = item->GetFirstTarget(&target); rc == 0; rc = item->GetNextTarget(&target)) {
        XMLElement* p = doc.NewElement("Policy");
        // DevID and Decoder go through AsUnsigned, so a negative value is written in its unsigned
        // form: -1 becomes 4294967295 where unsigned has 32 bits.
        p->SetAttribute("DevID", AsUnsigned(target.nDevID));
        p->SetAttribute("Channel", int(target.nChannel));
        p->SetAttribute("window", int(target.nWindow));
        p->SetAttribute("Prepoint", int(target.nPreset));
        p->SetAttribute("stayTime", target.nStayTime);
        p->SetAttribute("Decoder", AsUnsigned(target.nDecoder));
        p->SetAttribute("DecoderChanner", int(target.nDecoderChannel));
        p->SetAttribute("Stream", target.nStream);
        e->InsertEndChild(p);
    }
    parent->InsertEndChild(e);
}

} // namespace

AlarmLinkStore::AlarmLinkStore() = default;

AlarmLinkStore::~AlarmLinkStore() = default;

std::string AlarmLinkStore::MakeKey(int devId, int16_t channel, int16_t channelType)
{
    // The key is decimal text "devId:channel:channelType", with devId in unsigned form: MakeKey(7,
    // 2, 0) gives "7:2:0".
    return (QByteArray::number(AsUnsigned(devId)) + ':' + QByteArray::number(int(channel)) + ':' +
            QByteArray::number(int(channelType)))
        .toStdString();
}

int AlarmLinkStore::Load(const char* path)
{
    // An entry holds its kinds' elements, each of them its periods and targets.
    static const XmlShape shape = [] {
        std::vector<const char*> kinds;
        std::vector<XmlPlace> places;
        for (const KindName& k : kKindOrder) {
            kinds.push_back(k.element);
            places.push_back({k.element, {"Time", "Policy"}});
        }
        places.push_back({"AlarmLink", {"AlarmDevice"}});
        places.push_back({"AlarmDevice", std::move(kinds)});
        return XmlShape("AlarmLink", std::move(places));
    }();
    return m_file.LoadRecords(path, shape, [this](XMLElement* root) {
        // The entries are cleared inside the callback, just before ReadXml refills them from the
        // root's document.
        ClearEntries();
        return ReadXml(*root->GetDocument());
    });
}

int AlarmLinkStore::Save(const char* path)
{
    if (!path)
        return kStoreNoPath;
    tinyxml2::XMLDocument doc;
    // Only m_entries goes into the document; the alarm sets are not written to this file.
    WriteXml(doc);
    return m_file.Save(QString::fromUtf8(path), doc);
}

int AlarmLinkStore::ReadXml(tinyxml2::XMLDocument& doc)
{
    const XMLElement* root = doc.FirstChildElement("AlarmLink");
    if (!root)
        return kStoreNoRoot;
    for (const XMLElement* d = root->FirstChildElement("AlarmDevice"); d;
         d = d->NextSiblingElement("AlarmDevice")) {
        int devId;
        int16_t channel, channelType;
        // A device element that lacks DevID, Channel or ChannelType ends the read with
        // kStoreNoRequired; entries read before it stay in the store.
        if (!ReadRequired(d, "DevID", &devId) || !ReadRequired(d, "Channel", &channel) ||
            !ReadRequired(d, "ChannelType", &channelType))
            return kStoreNoRequired;
        // AddEntry replaces an entry with the same key, so when two AlarmDevice elements name one
        // channel, the later one is kept.
        AlarmLinkEntry* entry = AddEntry(devId, channel, channelType);
        for (const KindName& k : kKindOrder) {
            // Only the first element of each kind is read; a kind element that is absent leaves
            // the entry without that item.
            const XMLElement* e = d->FirstChildElement(k.element);
            if (!e)
                continue;
            const int result = ReadItem(e, entry->AddItem(k.kind));
            if (result != kStoreOk)
                return result;
        }
    }
    return kStoreOk;
}

int AlarmLinkStore::WriteXml(tinyxml2::XMLDocument& doc)
{
    AddXmlDeclaration(&doc, "UTF-8");
    XMLElement* root = doc.NewElement("AlarmLink");
    for (const auto& [key, entry] : m_entries) {
        XMLElement* d = doc.NewElement("AlarmDevice");
        d->SetAttribute("DevID", AsUnsigned(entry->GetDeviceId()));
        d->SetAttribute("Channel", int(entry->GetChannel()));
        d->SetAttribute("ChannelType", int(entry->GetChannelType()));
        for (const KindName& k : kKindOrder) {
            if (AlarmLinkItem* item = entry->FindItem(k.kind))
                WriteItem(doc, d, k.element, item);
        }
        root->InsertEndChild(d);
    }
    doc.InsertEndChild(root);
    return kStoreOk;
}

AlarmLinkEntry* AlarmLinkStore::FindEntry(int devId, int channel, int channelType) const
{
    const auto it = m_entries.find(MakeKey(devId, int16_t(channel), int16_t(channelType)));
    return it == m_entries.end() ? nullptr : it->second.get();
}

bool AlarmLinkStore::HasEntry(int devId, int channel, int channelType) const
{
    return FindEntry(devId, channel, channelType) != nullptr;
}

AlarmLinkEntry* AlarmLinkStore::AddEntry(int devId, int channel, int channelType)
{
    // channel and channelType are narrowed to int16_t here, in FindEntry and in RemoveEntry alike,
    // so a lookup builds the same key that the entry was stored under.
    AlarmLinkEntry* entry = new AlarmLinkEntry(devId, int16_t(channel), int16_t(channelType));
    PutEntry(entry);
    return entry;
}

void AlarmLinkStore::PutEntry(AlarmLinkEntry* entry)
{
    if (!entry)
        return;
    // The store owns the entry from this point on. An earlier entry under the same key is deleted
    // when it is replaced.
    std::unique_ptr<AlarmLinkEntry> owned(entry);
    auto& slot = m_entries[MakeKey(entry->GetDeviceId(), entry->GetChannel(), entry->GetChannelType())];
    if (slot.get() != entry)
        slot = std::move(owned);
    else
        owned.release(); // already stored there
}

int AlarmLinkStore::RemoveEntry(int devId, int channel, int channelType)
{
    return m_entries.erase(MakeKey(devId, int16_t(channel), int16_t(channelType))) ? 0 : -1;
}

void AlarmLinkStore::ClearEntries()
{
    m_entries.clear();
}

AlarmLinkEntry* AlarmLinkStore::GetFirstEntry()
{
    const auto it = m_walk.First(m_entries);
    return it == m_entries.end() ? nullptr : it->second.get();
}

AlarmLinkEntry* AlarmLinkStore::GetNextEntry()
{
    const auto it = m_walk.Next(m_entries);
    return it == m_entries.end() ? nullptr : it->second.get();
}

int AlarmLinkStore::CopyFrom(const AlarmLinkStore* other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    // Both maps are cleared first. An entry whose Clone returns null is left out, while alarm sets
    // are copied through AlarmSetRecord's copy constructor.
    m_entries.clear();
    m_alarmSets.clear();
    for (const auto& [key, entry] : other->m_entries) {
        if (AlarmLinkEntry* copy = entry->Clone())
            PutEntry(copy);
    }
    for (const auto& [kind, record] : other->m_alarmSets)
        m_alarmSets[kind] = std::make_unique<AlarmSetRecord>(*record);
    return 0;
}

AlarmLinkStore* AlarmLinkStore::Clone() const
{
    return NewCopyOf(*this);
}

AlarmSetRecord* AlarmLinkStore::AddAlarmSet(int kind)
{
    auto& slot = m_alarmSets[kind];
    // Replaces and deletes any record already stored under kind; the new record gets kind narrowed
    // to int16_t.
    slot = std::make_unique<AlarmSetRecord>(int16_t(kind));
    return slot.get();
}

AlarmSetRecord* AlarmLinkStore::FindAlarmSet(int kind) const
{
    const auto it = m_alarmSets.find(kind);
    return it == m_alarmSets.end() ? nullptr : it->second.get();
}

int AlarmLinkStore::RemoveAlarmSet(int kind)
{
    return m_alarmSets.erase(kind) ? 0 : -1;
}

void AlarmLinkStore::ClearAlarmSets()
{
    m_alarmSets.clear();
}

void AlarmLinkStore::MergePeriod(DefencePeriod day[DefenceWeek::kPeriods], int beginHour, int beginMin,
                                 int beginSec, int endHour, int endMin, int endSec)
{
    DefencePeriod added;
    added.nBeginHour = beginHour;
    added.nBeginMin = beginMin;
    added.nBeginSec = beginSec;
    added.nEndHour = endHour;
    added.nEndMin = endMin;
    added.nEndSec = endSec;
    // g and m are the added period's Begin() and End(), and h and l are those of each slot in
    // turn. The first slot that meets one of the cases below takes the period; when none does, the
    // period is dropped.
    const int64_t g = added.Begin();
    const int64_t m = added.End();

    for (int i = 0; i < DefenceWeek::kPeriods; ++i) {
        DefencePeriod& p = day[i];
        const int64_t h = p.Begin();
        const int64_t l = p.End();
        // With Begin..End values: a stored 100..200 and an added 50..250 make the slot 50..250,
        // while an added 50..150 only moves the begin, giving 50..200.
        if (g < h && l < m) { // reaches beyond both ends
            p = added;
            return;
        }
        if (h <= g && l >= m) // lies inside
            return;
        if (g < h && h <= m) { // begins earlier and reaches into the period
            p.nBeginHour = beginHour;
            p.nBeginMin = beginMin;
            p.nBeginSec = beginSec;
            return;
        }
        // Reached only when g equals h and m lies beyond l, because the earlier cases catch every
        // g below h. An added period that begins after h and ends after l meets no case and moves
        // on to the next slot.
        if (g <= h && h < m) { // same begin, ends later
            p.nEndHour = endHour;
            p.nEndMin = endMin;
            p.nEndSec = endSec;
            return;
        }
        // An empty slot (Begin equal to End) takes the whole period. Slots are tried in order, so
        // the first empty slot reached before any overlapping one gets it.
        if (h == l) { // an empty period takes it
            p = added;
            return;
        }
    }
}
