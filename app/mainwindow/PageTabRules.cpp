/*
 * Maps page kinds to translated tab titles and decides, from titles alone, which kinds open as
 * single pages, which live-view numbers are taken and which tab-bar sheet applies. Titles pass
 * through tab text with every & doubled, so in the dark skin ReadTitle undoes what TabText does.
 */
#include "PageTabRules.h"

#include "CInitLanguage.h"
#include "TabType.h"

namespace PageTabRules {

const char* TitleKey(int type)
{
    switch (type) {
    case kTabHome:
        return TEXT_KEY("Main.new Tab");
    case kTabLiveView:
        return TEXT_KEY("Main.Live View");
    case kTabEvent:
        return TEXT_KEY("Main.Event");
    case kTabPlayback:
        return TEXT_KEY("Main.Playback");
    case kTabEmap:
        return TEXT_KEY("Main.E-Map");
    case kTabLog:
        return TEXT_KEY("Main.Log");
    case kTabDeviceCfg:
        return TEXT_KEY("Main.Device CFG");
    case kTabUsers:
        return TEXT_KEY("Main.User");
    case kTabDevices:
        return TEXT_KEY("Main.Devices");
    case kTabTourTask:
        return TEXT_KEY("Main.Tour & Task");
    case kTabEventCfg:
        return TEXT_KEY("Main.Event CFG");
    case kTabRecordPlan:
        return TEXT_KEY("Main.Record Plan");
    default:
        return nullptr;
    }
}

QString Title(int type, int liveNumber)
{
    const char* key = TitleKey(type);
    // A kind without a key yields an empty title rather than a translation of null.
    if (!key)
        return QString();
    const QString title = CInitLanguage::GetInstance()->Translate(key);
    // Example: with the title translated as Live View, number 2 gives Live View 2, the form
    // LiveNumbersInUse matches.
    return type == kTabLiveView ? title + QLatin1Char(' ') + QString::number(liveNumber) : title;
}

bool IsSinglePageKind(int type)
{
    // The event page plus the kinds from playback through record plan, which relies on those
    // tab-type values being contiguous.
    return type == kTabEvent || (type >= kTabPlayback && type <= kTabRecordPlan);
}

bool IsRestorableKind(int type)
{
    return IsSinglePageKind(type) && type != kTabDeviceCfg;
}

QString TabText(const QString& title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString ReadTitle(int skinStyle, const QString& text, const QString& data)
{
    if (skinStyle != 1 && !data.isEmpty())
        return data;
    QString title = text;
    // Example: "Tour && Task" reads back as "Tour & Task".
    return title.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

std::array<bool, kLivePages> LiveNumbersInUse(const QStringList& titles, const QString& liveTitle)
{
    std::array<bool, kLivePages> used{};
    for (int n = 1; n <= kLivePages; ++n)
        used[n - 1] = titles.contains(liveTitle + QLatin1Char(' ') + QString::number(n));
    return used;
}

QString TabBarSheetFile(int tabCount, const QString& firstTitle, const QString& homeTitle)
{
    return tabCount == 1 && firstTitle == homeTitle ? QStringLiteral("/newtabsheet.qss")
                                                    : QStringLiteral("/mystylesheet.qss");
}

} // namespace PageTabRules
