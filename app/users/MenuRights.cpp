/*
 * Maps each menu-rights bit to its language key through one table and derives from it the orders
 * and texts the users page needs. Key and AddBitByText search the table, TableOrder copies its
 * order, and BitsOf filters the fixed display order by a mask and the role. The stored form goes
 * through the owner-suffixed cipher of LoginRules, so a mask read back under another owner's name
 * gives 0.
 */
#include "MenuRights.h"

#include "CInitLanguage.h"
#include "LoginRules.h"
#include "TextKey.h"
#include "XmlStoreFile.h"

namespace MenuRights {

namespace {

// One table entry: a single bit of the mask and its untranslated language key.
struct Row {
    int bit;
    const char* key;
};

// The bit table; the keys are the system's texts as they stand ("User.event", "User.Toue&Task").
const Row kRows[] = {
    {kLiveView, TEXT_KEY("User.Live view")},
    {kPlayback, TEXT_KEY("User.Playback")},
    {kEvent, TEXT_KEY("User.event")},
    {kAccess, TEXT_KEY("User.Access")},
    {kIntercom, TEXT_KEY("User.Intercom")},
    {kVideoWall, TEXT_KEY("User.Video Wall")},
    {kPeopleCount, TEXT_KEY("User.People Counting")},
    {kLog, TEXT_KEY("User.Log")},
    {kDevices, TEXT_KEY("User.Devices")},
    {kDevicesCfg, TEXT_KEY("User.Devices CFG")},
    {kEventCfg, TEXT_KEY("User.Event Config")},
    {kTourTask, TEXT_KEY("User.Toue&Task")},
    {kRecordPlan, TEXT_KEY("User.Record Plan")},
    {kUsers, TEXT_KEY("User.User")},
    {kSystemCfg, TEXT_KEY("User.System Config")},
    {kEmap, TEXT_KEY("User.E-Map")},
};

} // namespace

const char* Key(int bit)
{
    // A linear search; a combined value such as kLiveView | kPlayback matches no row and gives
    // null.
    for (const Row& row : kRows)
        if (row.bit == bit)
            return row.key;
    return nullptr;
}

QList<int> TableOrder()
{
    QList<int> out;
    for (const Row& row : kRows)
        out << row.bit;
    return out;
}

QList<int> DisplayOrder()
{
    return {kLiveView, kPlayback, kEvent,      kLog,   kDevices,   kDevicesCfg,
            kEventCfg, kTourTask, kRecordPlan, kUsers, kSystemCfg, kEmap};
}

QList<int> BitsOf(int mask, bool admin)
{
    QList<int> out;
    // Walking DisplayOrder rather than the table means a bit missing from it is never returned,
    // whatever the mask holds.
    for (int bit : DisplayOrder()) {
        if (bit == kUsers && !admin)
            continue;
        if (mask & bit)
            out << bit;
    }
    return out;
}

QList<int> OfferedToRole(bool admin)
{
    return BitsOf(kAll, admin);
}

int AddBitByText(int mask, const QString& text)
{
    // The text is compared with each key as translated in the current language, so a text of
    // another language adds nothing; two keys with the same translation would both be added.
    for (const Row& row : kRows)
        if (text == Translate(row.key))
            mask |= row.bit;
    return mask;
}

bool EncipherMask(int mask, const QString& owner, QString* hex)
{
    return EncipherOwnedText(QString::number(mask), owner, hex);
}

int DecipherMask(const QString& hex, const QString& owner)
{
    QString plain;
    if (!DecipherOwnedText(hex, owner, &plain))
        return 0; // missing, damaged, or the text of another owner
    return LeadingInt(plain.toUtf8().constData());
}

} // namespace MenuRights
