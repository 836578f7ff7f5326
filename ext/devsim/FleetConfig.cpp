/*
 * Turns a devsim INI file into a FleetConfig, or builds the fixed default fleet. load() reads the
 * [fleet] keys first, clamping numbers where it can and rejecting a bad port or clip name. It then
 * makes one DeviceSpec per group whose name starts with "device.", filling each missing key from
 * the DeviceSpec default or from the device's position among the accepted groups. Any bad value
 * stops the load with a message naming the group. *out is written only after every group has
 * passed, so a failed load leaves the caller's config unchanged.
 */
#include "FleetConfig.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>

namespace {

// Accepts "WxH" with x, X or * between two 2- to 4-digit numbers, spaces allowed around each;
// "1280 x 720" passes, while "15x16" (below 16), "705x576" (odd) and "5000x4000" (over 4096) fail
// and leave *out unchanged.
bool parseSize(const QString& text, QSize* out)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{2,4})\\s*[xX*]\\s*(\\d{2,4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
    // Encoders want even sizes; 4096 bounds what a test can make devsim encode.
    if (w < 16 || h < 16 || w > 4096 || h > 4096 || (w % 2) || (h % 2))
        return false;
    *out = QSize(w, h);
    return true;
}

} // namespace

// Matching ignores case and surrounding spaces, so " NVR " gives 1 and "ipc" gives 2; the result
// is the position in this list, and load() compares it with 2 to spot a camera.
int deviceTypeFromText(const QString& text)
{
    static const QStringList names = {"dvr", "nvr", "ipc", "hvr", "ivr", "mvr"};
    return int(names.indexOf(text.trimmed().toLower()));
}

bool FleetConfig::load(const QString& path, FleetConfig* out, QString* error)
{
    if (!QFileInfo(path).isReadable()) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *error = QStringLiteral("%1 is not a valid INI file").arg(path);
        return false;
    }
    FleetConfig c;
    // Reads one port key; toInt rewrites *ok on every call, so the [fleet] reads are chained with
    // if (ok) to keep the first failure, and a non-number or a value outside 0..65535 clears it.
    auto port = [&](const QString& key, quint16 def, bool* ok) {
        const int v = ini.value(key, def).toInt(ok);
        if (!*ok || v < 0 || v > 65535)
            *ok = false;
        return quint16(v);
    };
    bool ok = true;
    c.controlPort = port(QStringLiteral("fleet/control_port"), 0, &ok);
    if (ok)
        c.discoveryPort = port(QStringLiteral("fleet/discovery_port"), 0, &ok);
    if (ok)
        c.ddnsPort = port(QStringLiteral("fleet/ddns_port"), 0, &ok);
    // Out-of-range values are clamped rather than rejected: clip_seconds=30 becomes 10, and a
    // non-number reads as 0 and becomes 1.
    c.clipSeconds = qBound(1, ini.value(QStringLiteral("fleet/clip_seconds"), 2).toInt(), 10);
    c.fps = qBound(1, ini.value(QStringLiteral("fleet/fps"), 25).toInt(), 60);
    const QString picture = ini.value(QStringLiteral("fleet/clip"), QStringLiteral("bars")).toString();
    if (picture == QLatin1String("motion"))
        c.clipPicture = ClipPicture::Motion;
    else if (picture != QLatin1String("bars")) {
        *error = QStringLiteral("unknown clip %1 in [fleet]").arg(picture);
        return false;
    }
    if (!ok) {
        *error = QStringLiteral("bad port in [fleet]");
        return false;
    }
    int index = 0;
    // Groups not starting with "device." are skipped; index counts only accepted devices and feeds
    // the default serial and MAC.
    for (const QString& group : ini.childGroups()) {
        if (!group.startsWith(QLatin1String("device.")))
            continue;
        ini.beginGroup(group);
        DeviceSpec d;
        d.name = group.mid(7);
        // This call overwrites ok with the device's own port result, which the check after
        // endGroup reads.
        d.port = port(QStringLiteral("port"), 0, &ok);
        d.address = ini.value(QStringLiteral("address"), d.address).toString();
        const QHostAddress address(d.address);
        if (address.protocol() != QAbstractSocket::IPv4Protocol || !address.isLoopback()) {
            *error = QStringLiteral("address of [%1] is not a loopback IPv4 address").arg(group);
            return false;
        }
        d.user = ini.value(QStringLiteral("user"), d.user).toString();
        d.password = ini.value(QStringLiteral("password"), d.password).toString();
        d.type = deviceTypeFromText(ini.value(QStringLiteral("type"), QStringLiteral("ipc")).toString());
        d.analog = ini.value(QStringLiteral("analog"), 0).toInt();
        // A camera (type 2) defaults to no digital channels and every other type to 4, an unknown
        // type (-1) included until the final check rejects it.
        d.digital = ini.value(QStringLiteral("digital"), d.type == 2 ? 0 : 4).toInt();
        if (d.type == 2 && d.analog + d.digital == 0)
            d.analog = 1; // a camera has its one channel
        d.alarmIn = ini.value(QStringLiteral("alarm_in"), 0).toInt();
        d.alarmOut = ini.value(QStringLiteral("alarm_out"), 0).toInt();
        d.firmware = ini.value(QStringLiteral("firmware"), d.firmware).toString();
        // The build key replaces the default only when present; text not in yyyy-MM-dd HH:mm:ss
        // gives an invalid QDateTime, which the final check rejects.
        if (ini.contains(QStringLiteral("build")))
            d.build = QDateTime::fromString(ini.value(QStringLiteral("build")).toString(),
                                            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        d.model = ini.value(QStringLiteral("model"), QStringLiteral("ZV-%1").arg(d.name)).toString();
        // For the third accepted device the defaults are serial ZVSIM0003 and a MAC ending in 03;
        // the MAC's last byte is written in hex, so the sixteenth device ends in 10.
        d.serial = ini.value(QStringLiteral("serial"),
                             QStringLiteral("ZVSIM%1").arg(index + 1, 4, 10, QLatin1Char('0')))
                       .toString();
        d.mac = ini.value(QStringLiteral("mac"),
                          QStringLiteral("00:1f:5a:00:00:%1").arg(index + 1, 2, 16, QLatin1Char('0')))
                    .toString();
        d.talk = ini.value(QStringLiteral("talk"), 1).toInt() != 0;
        d.audio = ini.value(QStringLiteral("audio"), 1).toInt() != 0;
        const bool sizesOk =
            parseSize(ini.value(QStringLiteral("main"), QStringLiteral("704x576")).toString(), &d.mainSize) &&
            parseSize(ini.value(QStringLiteral("sub"), QStringLiteral("352x288")).toString(), &d.subSize);
        for (const QString& ch :
             ini.value(QStringLiteral("h265")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            d.h265Channels.insert(ch.trimmed().toInt());
        d.alarmTimerS = qMax(0, ini.value(QStringLiteral("alarm_timer_s"), 0).toInt());
        d.maxConnections = qBound(1, ini.value(QStringLiteral("max_connections"), 16).toInt(), 256);
        d.classWord = ini.value(QStringLiteral("class_word"), 0).toInt();
        ini.endGroup();
        // channels() is analog plus digital, so analog=40 with digital=30 fails the 64 limit
        // although each count alone is in range.
        if (!ok || d.type < 0 || !d.build.isValid() || !sizesOk || d.analog < 0 || d.digital < 0 ||
            d.channels() > 64 || d.alarmIn < 0 || d.alarmIn > 32 || d.alarmOut < 0 || d.alarmOut > 32) {
            *error = QStringLiteral("bad value in [%1]").arg(group);
            return false;
        }
        c.devices.append(d);
        ++index;
    }
    if (c.devices.isEmpty()) {
        *error = QStringLiteral("%1 names no [device.*] group").arg(path);
        return false;
    }
    *out = c;
    return true;
}

FleetConfig FleetConfig::defaultFleet()
{
    FleetConfig c;
    c.controlPort = 29000;
    c.discoveryPort = 29010;
    c.ddnsPort = 29011;

    DeviceSpec nvr;
    nvr.name = QStringLiteral("Demo NVR");
    nvr.port = 29001;
    nvr.address = QStringLiteral("127.0.0.1");
    // Type 1 is nvr in deviceTypeFromText's list; with analog left at 0 the recorder has exactly 8
    // digital channels, and {7} makes its eighth channel H.265.
    nvr.type = 1;
    nvr.digital = 8;
    nvr.alarmIn = 4;
    nvr.alarmOut = 2;
    nvr.model = QStringLiteral("ZV-N8108");
    nvr.serial = QStringLiteral("ZVN8108A0001");
    nvr.mac = QStringLiteral("00:1f:5a:00:00:01");
    nvr.h265Channels = {7};
    c.devices.append(nvr);

    for (int i = 1; i <= 2; ++i) {
        DeviceSpec ipc;
        ipc.name = QStringLiteral("Demo IPC %1").arg(i);
        ipc.port = quint16(29001 + i);
        ipc.address = QStringLiteral("127.0.0.%1").arg(1 + i);
        ipc.type = 2;
        ipc.analog = 1;
        ipc.alarmIn = 1;
        ipc.alarmOut = 1;
        ipc.mainSize = QSize(1280, 720);
        ipc.subSize = QSize(640, 360);
        ipc.model = QStringLiteral("ZV-C2%1").arg(i);
        ipc.serial = QStringLiteral("ZVC20%1A0001").arg(i);
        ipc.mac = QStringLiteral("00:1f:5a:00:00:%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        c.devices.append(ipc);
    }

    DeviceSpec dvr;
    dvr.name = QStringLiteral("Demo DVR");
    dvr.port = 29004;
    dvr.address = QStringLiteral("127.0.0.4");
    dvr.type = 0;
    dvr.analog = 4;
    dvr.alarmIn = 4;
    dvr.alarmOut = 1;
    dvr.firmware = QStringLiteral("V2.61.R12");
    dvr.build = QDateTime(QDate(2016, 12, 20), QTime(9, 0, 0));
    dvr.model = QStringLiteral("ZV-D7104");
    dvr.serial = QStringLiteral("ZVD7104A0001");
    dvr.mac = QStringLiteral("00:1f:5a:00:00:04");
    dvr.audio = true;
    c.devices.append(dvr);
    return c;
}
