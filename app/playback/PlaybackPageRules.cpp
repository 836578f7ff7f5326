/*
 * Widget-free decisions for the playback page, each computed from its arguments alone and sharing
 * only the constants of its header. Names of snapshots and recordings get their device part from
 * RecordNamePart. Pane rounding and the family checks of the pane menu are left to VideoPaneRules.
 */
#include "PlaybackPageRules.h"

#include "RecordFileName.h"
#include "TextKey.h"
#include "VideoPaneRules.h"

namespace PlaybackPageRules {

int TimePlaySplit(int channels, bool several)
{
    if (channels <= 0)
        return 0;
    if (!several)
        return 1;
    // With several set, one to three channels are treated as 4 before rounding, so two channels
    // get four panes.
    return VideoPaneRules::RoundSplitCount(channels < 4 ? 4 : channels);
}

int SplitOfButton(Btn_type_EX button)
{
    switch (button) {
    case BTN_SPLIT_1:
        return 1;
    case BTN_SPLIT_4:
        return 4;
    case BTN_SPLIT_6:
        return 6;
    case BTN_SPLIT_8:
        return 8;
    case BTN_SPLIT_9:
        return 9;
    default:
        return 0;
    }
}

bool ShowsFileProgress(bool active, bool seekPending, int seekStamp, qint64 now)
{
    // No seek yet (stamp 0) counts as long past: kSeekQuietSeconds + 1 passes the check. Example:
    // a seek at 100 hides progress at now 102 (2 is not > 2) and shows it again at 103.
    const qint64 elapsed = seekStamp == 0 ? kSeekQuietSeconds + 1 : now - seekStamp;
    return active && !seekPending && elapsed > kSeekQuietSeconds;
}

int ActionTarget(int window, int linked, bool linkOwner)
{
    // Example: window 3 linked to 5 acts on 5 unless window 3's record owns the stream; linked -1
    // means unlinked.
    return linked >= 0 && !linkOwner ? linked : window;
}

ViewChoice ChooseView(bool hasRecord, int state, bool byTime, bool deviceMode)
{
    ViewChoice v;
    if (!hasRecord)
        return v;
    // A remote play shows the time line only when played by time, and a local play always shows
    // the slider. Any other state shows the slider with the local index only outside device mode,
    // else it keeps the default time line.
    if (state == kStateRemote) {
        v.view = byTime ? 1 : 0;
    } else if (state == kStateLocal) {
        v.view = 0;
    } else if (!deviceMode) {
        v.view = 0;
        v.localSource = true;
    }
    return v;
}

QString SnapshotExtension(int format)
{
    return format == 0 ? QStringLiteral("jpg") : QStringLiteral("bmp");
}

QString RecordingExtension(int format)
{
    if (format == 1)
        return QStringLiteral("avi");
    if (format == 2)
        return QStringLiteral("mp4");
    return QStringLiteral("h264");
}

QString PlaybackFileName(const FileNameFacts& f)
{
    if (f.kind != kSnapshot && f.kind != kRecording)
        return QString();
    const QString time = f.time.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    const bool local = f.state == kStateLocal;
    QString device;
    if (!local) {
        // The display name goes to RecordNamePart as UTF-8 bytes with their length, so it is
        // cleaned the way the live view's names are.
        const QByteArray raw = f.device.toUtf8();
        device = RecordNamePart(raw.constData(), size_t(raw.size()));
        if (device.isEmpty())
            return QString();
    }
    if (f.kind == kSnapshot) {
        const QString ext = SnapshotExtension(f.format);
        // arg(time, ext) fills %2 and %3 in one pass, so a percent sign in either text is not
        // taken as a placeholder.
        if (local)
            return QStringLiteral("WndNo_%1CapTime_%2.%3").arg(f.window).arg(time, ext);
        return QStringLiteral("%1_%2_%3CapTime_%4.%5")
            .arg(device)
            .arg(f.channel + 1)
            .arg(f.window)
            .arg(time, ext);
    }
    const QString ext = RecordingExtension(f.format);
    // Example: family 7 played by file gives "7_Net_..."; a play by time has no prefix.
    const QString family = f.byFile ? QStringLiteral("%1_").arg(f.family) : QString();
    if (local)
        return family + QStringLiteral("Local_WndNo_%1_StartTime_%2.%3").arg(f.window).arg(time, ext);
    return family + QStringLiteral("Net_%1_%2_%3_StartTime_%4.%5")
                        .arg(device)
                        .arg(f.channel + 1)
                        .arg(f.window)
                        .arg(time, ext);
}

bool FitsFileNameField(const QString& path)
{
    const qsizetype bytes = path.toUtf8().size();
    // 255 bytes plus the terminator fill the 256-byte field; an empty path is refused too.
    return bytes > 0 && bytes <= 255;
}

bool IsOwnWindowFamily(int family)
{
    return family == 4 || family == 9;
}

std::vector<MenuEntry> PaneMenuEntries(bool busy, int family, int mouseMode, bool fullScreen)
{
    std::vector<MenuEntry> out;
    // Region enlarge is offered only for a busy window of a family VideoPaneRules allows, and it
    // is checked in mouse mode 2.
    if (busy && !VideoPaneRules::IsNoRegionFamily(family))
        out.push_back({MenuEntry::kAction, kMenuRegionEnlarge, TEXT_KEY("PlayBack.Region enlarge"), true,
                       mouseMode == 2});
    out.push_back({MenuEntry::kScaleMenu, 0, TEXT_KEY("LiveView.Window Scale"), false, false});
    if (fullScreen)
        out.push_back(
            {MenuEntry::kAction, kMenuQuitFullScreen, TEXT_KEY("LiveView.Quit Full Screen"), false, false});
    else
        out.push_back({MenuEntry::kAction, kMenuFullScreen, TEXT_KEY("LiveView.Full Screen"), false, false});
    return out;
}

} // namespace PlaybackPageRules
