/*
 * Widget-free rules of the live-view page, kept as plain functions. A window code packs a page and
 * a pane into one int, and PaneOfCode unpacks it. PaneMenuEntries turns a PaneFacts snapshot into
 * an ordered list of MenuEntry values for the pane's menu, and ActsOnIdlePane tells which of those
 * ids still matter on a pane that is not live. The other helpers each answer one question: a
 * direction's PTZ code, a region's zoom flag, a snapshot path, whether two panes may exchange, and
 * when to show a reconnect notice. No state is kept between calls except the counter the caller
 * hands to ReconnectTick.
 */
#include "LiveViewRules.h"

#include <cstdint>
#include <cstring>

#include "RecordFileName.h"
#include "TextKey.h"

namespace LiveViewRules {

int WndCode(int page, int pane)
{
    // Example: page 2, pane 5 gives 2005. Panes stay below 1000 (kPanes is 75), so division and
    // remainder recover both parts.
    return page * 1000 + pane;
}

int PaneOfCode(int code, int page)
{
    // Negative codes are refused first because integer division truncates toward zero: -5 / 1000
    // is 0 and would otherwise match page 0.
    if (code < 0 || code / 1000 != page)
        return -1;
    const int pane = code % 1000;
    // Example: code 1080 on page 1 gives remainder 80, which is not below kPanes, so the result is
    // -1.
    return pane < kPanes ? pane : -1;
}

bool IsNoMousePtzFamily(int fac)
{
    return fac == 12;
}

namespace {

// Builds an action entry; kind stays kAction from MenuEntry's default.
MenuEntry Action(int id, const char* key, bool checkable = false, bool checked = false)
{
    MenuEntry e;
    e.id = id;
    e.key = key;
    e.checkable = checkable;
    e.checked = checked;
    return e;
}

MenuEntry Separator()
{
    MenuEntry e;
    e.kind = MenuEntry::kSeparator;
    return e;
}

MenuEntry ScaleMenu()
{
    MenuEntry e;
    e.kind = MenuEntry::kScaleMenu;
    e.key = TEXT_KEY("LiveView.Window Scale");
    return e;
}

// The id itself differs with the state, so a handler can tell entering from leaving full screen by
// id alone.
MenuEntry FullScreen(bool full)
{
    return full ? Action(kMenuQuitFullScreen, TEXT_KEY("LiveView.Quit Full Screen"))
                : Action(kMenuFullScreen, TEXT_KEY("LiveView.Full Screen"));
}

} // namespace

bool PaneMenuEntries(const PaneFacts& f, std::vector<MenuEntry>* out)
{
    // Cleared first so that a false return always leaves out empty.
    out->clear();
    if (f.live && !f.deviceExists)
        return false;
    out->push_back(Action(kMenuTitle, TEXT_KEY("LiveView.Window")));
    // An idle pane gets only the title and the entries that ActsOnIdlePane accepts: ratio submenu,
    // close all and full screen.
    if (!f.live) {
        out->push_back(ScaleMenu());
        out->push_back(Separator());
        out->push_back(Action(kMenuCloseAll, TEXT_KEY("LiveView.Close All Video")));
        out->push_back(FullScreen(f.fullScreen));
        return true;
    }
    // Simulation is checked at mouse mode 1 and region enlarge at mode 2, so at most one of the
    // two shows as checked.
    if (f.maySteer && !IsNoMousePtzFamily(f.fac))
        out->push_back(Action(kMenuPtzSimulate, TEXT_KEY("LiveView.Ptz simulate"), true, f.mouseMode == 1));
    if (!IsNoRegionFamily(f.fac))
        out->push_back(
            Action(kMenuRegionEnlarge, TEXT_KEY("LiveView.Region enlarge"), true, f.mouseMode == 2));
    // Both texts share kMenuRecord, so the handler must read the recording state itself to choose
    // start or stop.
    out->push_back(f.recording ? Action(kMenuRecord, TEXT_KEY("LiveView.Stop Record"))
                               : Action(kMenuRecord, TEXT_KEY("LiveView.Start Record")));
    // The channel numbered like the device's channel count shows the device's own screen.
    if (f.channel >= f.totalChannels)
        out->push_back(Action(kMenuRemoteControl, TEXT_KEY("LiveView.Open Remote Control")));
    out->push_back(Action(kMenuImageAdjust, TEXT_KEY("LiveView.Imag Adjust")));
    out->push_back(Separator());
    out->push_back(ScaleMenu());
    out->push_back(Separator());
    out->push_back(Action(kMenuCloseVideo, TEXT_KEY("LiveView.Close Video")));
    out->push_back(Action(kMenuCloseAll, TEXT_KEY("LiveView.Close All Video")));
    out->push_back(FullScreen(f.fullScreen));
    return true;
}

bool ActsOnIdlePane(int id)
{
    // Any id ScaleOfMenuId maps to a ratio (result 0 or more) counts, matching the kScaleMenu
    // entry of the idle menu; kMenuTitle is not included.
    return id == kMenuCloseAll || id == kMenuFullScreen || id == kMenuQuitFullScreen ||
           ScaleOfMenuId(id) >= 0;
}

int PtzCodeOfDirection(int direction)
{
    // Indexed directly by direction; for example, direction 1 yields 0 and direction 9 yields 4.
    // The range check keeps the index inside the 11 entries.
    static const int codes[] = {8, 0, 1, 2, 3, 32, 34, 33, 35, 4, 5};
    if (direction < 0 || direction > 10)
        return -1;
    return codes[direction];
}

int ZoomOnFlag(QPoint first, QPoint second)
{
    // Example: first x 50 and second x -20 gives secondX 0, so 50 < 0 fails and the flag is 0.
    // First x 10 and second x 200 gives 1.
    const int secondX = second.x() < 0 ? 0 : second.x();
    return first.x() < secondX ? 1 : 0;
}

void PackPoint(QPoint point, char* field, size_t fieldSize)
{
    // Nothing is written when the field is null or shorter than 8 bytes; bytes past the first 8
    // stay untouched.
    if (!field || fieldSize < 2 * sizeof(int32_t))
        return;
    const int32_t xy[2] = {point.x(), point.y()};
    // Copied in host byte order with no terminator added.
    std::memcpy(field, xy, sizeof xy);
}

QString SnapshotPath(const QString& folder, const char* name, size_t nameSize, const char* address,
                     size_t addressSize, const QString& channelWord, int channel, const QDateTime& time,
                     int pictureFormat)
{
    if (folder.isEmpty())
        return QString();
    // RecordNamePart is bounded by the given size, so the buffers need no terminator; the address
    // is used only when the cleaned name comes out empty.
    QString device = RecordNamePart(name, nameSize);
    if (device.isEmpty())
        device = RecordNamePart(address, addressSize);
    // The translated word goes through UTF-8 so the same byte-based cleaner as the device part can
    // treat it.
    const QByteArray word = channelWord.toUtf8();
    const QString channelText =
        QStringLiteral("%1_%2").arg(RecordNamePart(word.constData(), size_t(word.size()))).arg(channel + 1);
    const QString extension = pictureFormat == 0 ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
    return folder + QLatin1Char('/') + device + QLatin1Char('_') + channelText + QLatin1Char('-') +
           time.toString(QStringLiteral("yyyyMMdd_hhmmss")) + extension;
}

bool CanExchange(const ExchangeSide& source, const ExchangeSide& target)
{
    if (!source.exists || !target.exists)
        return false;
    if (!source.live && !target.live)
        return false;
    // This runs only after both records exist and at least one side is live.
    if (source.kind > 1 || target.kind > 1)
        return false;
    // A side without a device record is skipped, so only sides with a device must pass the family
    // and open-channel checks.
    for (const ExchangeSide* side : {&source, &target}) {
        if (!side->deviceExists)
            continue;
        if (IsNoRegionFamily(side->fac) || !side->channelOpen)
            return false;
    }
    return true;
}

bool ReconnectTick(int* counter)
{
    // The caller owns the counter and starts it at 0. With kReconnectNoticeTicks 10, calls one
    // through nine return false; the tenth resets the counter to 0 and returns true.
    ++*counter;
    if (*counter < kReconnectNoticeTicks)
        return false;
    *counter = 0;
    return true;
}

} // namespace LiveViewRules
