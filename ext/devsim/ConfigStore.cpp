#include "ConfigStore.h"

#include "Linkwright.h"
#include "LwWire.h"

#include <QHostAddress>
#include <QSet>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <iconv.h>

namespace {

void putInt(QByteArray& r, int offset, qint32 v)
{
    if (offset + 4 <= r.size())
        qToLittleEndian(v, r.data() + offset);
}

void putText(QByteArray& r, int offset, int field, const QByteArray& text)
{
    if (offset + field > r.size())
        return;
    std::memset(r.data() + offset, 0, size_t(field));
    std::memcpy(r.data() + offset, text.constData(), size_t(qMin(int(text.size()), field - 1)));
}

void seedDeviceInfo(const DeviceSpec& d, QByteArray& r)
{
    r = deviceInfoRecord(d);
}

void seedChannelNames(const DeviceSpec& d, QByteArray& r)
{
    for (int ch = 0; ch < 32; ++ch)
        putText(r, ch * 64, 64,
                toCp936(ch < d.channels() ? QStringLiteral("Camera %1").arg(ch + 1, 2, 10, QLatin1Char('0'))
                                          : QString()));
}

// Screen sizes: 16 texts of 32 bytes, the number of texts, the index of the current one.
void seedScreenSizes(const DeviceSpec& d, QByteArray& r)
{
    const QStringList sizes = {QStringLiteral("%1*%2").arg(d.mainSize.width()).arg(d.mainSize.height()),
                               QStringLiteral("%1*%2").arg(d.subSize.width()).arg(d.subSize.height()),
                               QStringLiteral("1920*1080"), QStringLiteral("1280*1024")};
    for (int i = 0; i < sizes.size(); ++i)
        putText(r, i * 32, 32, sizes[i].toLatin1());
    putInt(r, 512, qint32(sizes.size()));
    putInt(r, 516, 0);
}

void seedNetwork(const DeviceSpec& d, QByteArray& r)
{
    auto ip = [](const char* text) {
        return qToBigEndian(QHostAddress(QString::fromLatin1(text)).toIPv4Address());
    };
    std::memset(r.data(), 0, size_t(r.size()));
    putText(r, 0, 64, d.name.toUtf8().left(63));
    quint32 v = qToBigEndian(QHostAddress(d.address).toIPv4Address());
    std::memcpy(r.data() + 64, &v, 4);
    v = ip("255.0.0.0");
    std::memcpy(r.data() + 68, &v, 4);
    v = ip("127.0.0.1");
    std::memcpy(r.data() + 72, &v, 4);
    putInt(r, 76, 80);
    putInt(r, 80, d.port);
    putInt(r, 88, 0);
    putText(r, 109, 32, d.mac.toLatin1());
}

void seedSecondNetwork(const DeviceSpec&, QByteArray& r)
{
    // Four interfaces of 36 bytes, each led by its enable word: the first and the third are on.
    putInt(r, 0, 1);
    putInt(r, 72, 1);
}

void seedSwitches(const DeviceSpec& d, QByteArray& r)
{
    putInt(r, 8, d.alarmIn > 0 ? 1 : 0);
    putInt(r, 56, 1);
    putInt(r, 64, 1);
    putInt(r, 196, d.talk ? 1 : 0);
}

void putByte(QByteArray& r, int offset, int v)
{
    if (offset < r.size())
        r[offset] = char(v);
}

// Records whose fields the program does not interpret get a pattern that differs by command and by
// byte, so a client sees exactly which bytes it was given.
void seedPattern(int command, QByteArray& r)
{
    for (int i = 0; i < r.size(); ++i)
        r[i] = char((command * 37 + i * 11 + i / 251) & 0xFF);
}

// Channel titles (command 30, 348 bytes a channel): where the title and the clock stand on the picture
// (two groups of four words), whether each is shown, and the name the operator gave (UTF-8).
void seedChannelTitles(const DeviceSpec& d, QByteArray& r)
{
    for (int ch = 0; ch < 32; ++ch) {
        const int e = ch * 348;
        const qint32 title[4] = {16, 16 + ch, d.mainSize.width() / 2, 32};
        const qint32 clock[4] = {d.mainSize.width() - 200, 16, 200, 32};
        for (int k = 0; k < 4; ++k) {
            putInt(r, e + 232 + 4 * k, title[k]);
            putInt(r, e + 260 + 4 * k, clock[k]);
        }
        putByte(r, e + 249, ch < d.channels() ? 1 : 0);
        putByte(r, e + 277, 1);
        if (ch < d.channels())
            putText(r, e + 280, 64,
                    QStringLiteral("Camera %1").arg(ch + 1, 2, 10, QLatin1Char('0')).toUtf8());
    }
}

// Channel-link records (command 19, 396 bytes a channel): channel, linked flag, a short name, then
// settings the program passes through.
void seedChannelLinks(const DeviceSpec& d, QByteArray& r)
{
    seedPattern(19, r);
    for (int ch = 0; ch < 32; ++ch) {
        putInt(r, ch * 396, ch);
        putInt(r, ch * 396 + 4, ch < d.channels() ? 1 : 0);
        putText(r, ch * 396 + 8, 32, QStringLiteral("link %1").arg(ch).toLatin1());
    }
}

// The sources of a recorder's digital channels, in both of the device's forms: command 106 (2,952
// bytes a channel, 4 sources of 732 bytes) and command 79 (2,296 bytes, 8 sources of 284 bytes).
struct SourceOffsets {
    int channelBytes, sourceBytes, sources, name, word548, mode, word620, word624, word640;
};
void seedSources(const DeviceSpec& d, QByteArray& r, const SourceOffsets& o)
{
    for (int ch = 0; ch < d.digital && ch < 32; ++ch) {
        const int m = ch * o.channelBytes;
        putInt(r, m + 0, 1);      // channel in use
        putInt(r, m + 4, ch % 3); // protocol
        putInt(r, m + 8, 100 + ch);
        putInt(r, m + 12, 25); // frame rate
        putInt(r, m + 16, 1);
        const int count = qMin(2, o.sources);
        putInt(r, m + 20, count);
        for (int j = 0; j < count; ++j) {
            const int s = m + 24 + j * o.sourceBytes;
            putByte(r, s, 1);
            putText(r, s + 1, 32, QStringLiteral("192.168.1.%1").arg(10 + ch * 2 + j).toLatin1());
            putText(r, s + 65, 32, QByteArrayLiteral("admin"));
            putText(r, s + 129, 64, QStringLiteral("IPC-%1-%2").arg(ch).arg(j).toLatin1());
            putText(r, s + o.name, 32, toCp936(QStringLiteral("摄像机%1").arg(ch + 1)));
            putInt(r, s + o.word640, 1);
            putInt(r, s + o.word548, 9000 + ch);
            putInt(r, s + o.word620, ch);
            putInt(r, s + o.mode, (ch + j) % 4 == 3 ? 7 : (ch + j) % 4); // 7: a mode the client does not know
            putInt(r, s + o.word624, 1 + j);
        }
    }
}

// A weekly schedule of 7 days x 6 periods of 28 bytes: an on-word and six ints (start and end as hour,
// minute, second). The first two periods of each day are on.
void putWeek(QByteArray& r, int at)
{
    for (int day = 0; day < 7; ++day)
        for (int p = 0; p < 6; ++p) {
            const int q = at + (day * 6 + p) * 28;
            const qint32 words[7] = {p < 2 ? 1 : 0, p * 4, day, 0, p * 4 + 3, 59, 59};
            for (int k = 0; k < 7; ++k)
                putInt(r, q + 4 * k, words[k]);
        }
}

// Channel and event schedules (commands 27, 25, 26, 24): flags, channel masks, a weekly schedule and,
// for command 24, a 32 x 32 grid of linked channels.
struct ScheduleOffsets {
    int channelBytes, week, masks[4], ints[3], bytes[6], grid; // -1: none
};
void seedSchedules(const DeviceSpec& d, QByteArray& r, const ScheduleOffsets& o)
{
    for (int ch = 0; ch < 32; ++ch) {
        const int m = ch * o.channelBytes;
        putByte(r, m, ch < d.channels() ? 1 : 0);
        putByte(r, m + 4, ch % 2);
        for (int k = 0; k < 4; ++k)
            putInt(r, m + o.masks[k], qint32((1u << ch) | (5u << k)));
        for (int k = 0; k < 3; ++k)
            if (o.ints[k] >= 0)
                putInt(r, m + o.ints[k], 10 * (k + 1) + ch);
        for (int k = 0; k < 6; ++k)
            putByte(r, m + o.bytes[k], (ch + k) % 2);
        putWeek(r, m + o.week);
        if (o.grid >= 0) {
            for (int row = 0; row < 32; ++row)
                putInt(r, m + o.grid + 4 * row, qint32((1u << row) | (1u << ((row + ch) % 32))));
            putInt(r, m + 140, 3 + ch); // the word after the grid's mask
        }
    }
}

// The account lists (command 1): 50 short and 60 long entries, each with names in CP936.
void seedAccounts(const DeviceSpec&, QByteArray& r)
{
    const QStringList users = {QStringLiteral("admin"), QStringLiteral("操作员"), QStringLiteral("guest")};
    putInt(r, 4100, users.size());
    for (int i = 0; i < users.size(); ++i) {
        const int e = 4104 + i * 4164;
        putInt(r, e, i);
        putText(r, e + 4, 32, toCp936(users[i]));
        putText(r, e + 36, 32, toCp936(QStringLiteral("组%1").arg(i + 1)));
    }
    const QStringList groups = {QStringLiteral("管理员组"), QStringLiteral("Operators")};
    putInt(r, 212304, groups.size());
    for (int i = 0; i < groups.size(); ++i) {
        const int e = 212308 + i * 4240;
        putInt(r, e, i);
        putText(r, e + 4100, 32, toCp936(groups[i]));
        putText(r, e + 4132, 32, toCp936(QStringLiteral("说明%1").arg(i)));
        putText(r, e + 4164, 32, QByteArrayLiteral("local"));
    }
}

using Seeder = std::function<void(const DeviceSpec&, QByteArray&)>;

// Contents of records beyond zeros. Add a line to seed another command.
const QMap<int, Seeder>& seeders()
{
    static const SourceOffsets kNewSources = {2952, 732, 4, 660, 648, 724, 652, 728, 644};
    static const SourceOffsets kOldSources = {2296, 284, 8, 212, 200, 276, 204, 280, 196};
    static const ScheduleOffsets kChannel = {
        1560, 296, {8, 16, 20, 24}, {12, 36, 32}, {1472, 1473, 1474, 1475, 1477, 1478}, -1};
    static const ScheduleOffsets kEvent26 = {
        1556, 292, {4, 12, 16, 20}, {28, 32, -1}, {1468, 1469, 1470, 1471, 1473, 1474}, -1};
    static const ScheduleOffsets kEvent24 = {
        1688, 424, {136, 144, 148, 152}, {160, 164, -1}, {1600, 1601, 1602, 1603, 1605, 1606}, 8};
    static const QMap<int, Seeder> table = {
        {17, seedDeviceInfo},
        {31, seedChannelNames},
        {92, seedScreenSizes},
        {20, seedNetwork},
        {37, seedSecondNetwork},
        {9, seedSwitches},
        {30, seedChannelTitles},
        {19, seedChannelLinks},
        {106, [](const DeviceSpec& d, QByteArray& r) { seedSources(d, r, kNewSources); }},
        {79, [](const DeviceSpec& d, QByteArray& r) { seedSources(d, r, kOldSources); }},
        {27, [](const DeviceSpec& d, QByteArray& r) { seedSchedules(d, r, kChannel); }},
        {25, [](const DeviceSpec& d, QByteArray& r) { seedSchedules(d, r, kChannel); }},
        {26, [](const DeviceSpec& d, QByteArray& r) { seedSchedules(d, r, kEvent26); }},
        {24, [](const DeviceSpec& d, QByteArray& r) { seedSchedules(d, r, kEvent24); }},
        {1, seedAccounts},
    };
    return table;
}

} // namespace

QByteArray toCp936(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP936//TRANSLIT", "UTF-8");
    if (cd == iconv_t(-1))
        return text.toLatin1();
    QByteArray out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            if (errno == E2BIG || outLeft == 0)
                break;
            ++in; // skip what cannot be converted
            --inLeft;
            *o++ = '?';
            --outLeft;
        }
    }
    iconv_close(cd);
    out.truncate(int(o - out.data()));
    return out;
}

QByteArray deviceInfoRecord(const DeviceSpec& d)
{
    QByteArray r(sizeof(LW_DEVICE_INFO), '\0');
    putText(r, 0, 64, toCp936(d.firmware));
    const QDate date = d.build.date();
    const QTime time = d.build.time();
    putInt(r, 192, date.year());
    putInt(r, 196, date.month());
    putInt(r, 200, date.day());
    putInt(r, 208, time.hour());
    putInt(r, 212, time.minute());
    putInt(r, 216, time.second());
    putText(r, 224, 64, toCp936(d.serial));
    putInt(r, 288, d.analog);
    putInt(r, 296, d.alarmIn);
    putInt(r, 300, d.alarmOut);
    putInt(r, 304, d.talk ? 1 : 0);
    putInt(r, 312, d.type);
    putInt(r, 316, d.channels());
    putInt(r, 324, d.digital);
    putText(r, 332, 64, toCp936(d.model));
    putInt(r, 396, d.classWord);
    putInt(r, 400, d.digital);
    return r;
}

ConfigStore::ConfigStore(const DeviceSpec& spec)
{
    for (const lwwire::ConfigLayout& l : lwwire::configLayouts())
        m_records[l.command] = QByteArray(lwwire::wholeSize(l), '\0');
    // Records the device computes when asked (the clock) or only takes (the clock set, the firmware)
    // stay zero; every other record without a seeder of its own gets the pattern.
    static const QSet<int> kComputed = {18, 29, 45};
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (seeders().contains(it.key()))
            seeders()[it.key()](spec, it.value());
        else if (!kComputed.contains(it.key()))
            seedPattern(it.key(), it.value());
    }
}

int ConfigStore::read(int command, int channel, int size, QByteArray* out) const
{
    const lwwire::ConfigLayout* l = lwwire::configLayout(command);
    if (!l || !m_records.contains(command))
        return LW_ERR_NOT_SUPPORTED;
    if (size < 0)
        return LW_ERR_PARAM;
    const QByteArray& rec = m_records[command];
    if (l->entries == 1 || channel < 0 || size >= rec.size()) {
        *out = size == 0 ? rec : rec.left(size);
        return LW_OK;
    }
    if (channel >= l->entries)
        return LW_ERR_CHANNEL_NOT_EXIST;
    const QByteArray entry = rec.mid(channel * l->entryBytes, l->entryBytes);
    *out = size == 0 ? entry : entry.left(size);
    return LW_OK;
}

int ConfigStore::write(int command, int channel, const QByteArray& bytes, bool remember)
{
    const lwwire::ConfigLayout* l = lwwire::configLayout(command);
    if (!l || !m_records.contains(command))
        return LW_ERR_NOT_SUPPORTED;
    QByteArray& rec = m_records[command];
    if (bytes.size() > rec.size())
        return LW_ERR_PARAM;
    if (l->entries == 1 || channel < 0 || bytes.size() > l->entryBytes) {
        std::memcpy(rec.data(), bytes.constData(), size_t(bytes.size()));
    } else {
        if (channel >= l->entries)
            return LW_ERR_CHANNEL_NOT_EXIST;
        std::memcpy(rec.data() + channel * l->entryBytes, bytes.constData(), size_t(bytes.size()));
    }
    if (remember) {
        m_lastWrites[command] = qMakePair(channel, bytes);
        ++m_writeCounts[command];
    }
    return LW_OK;
}

bool ConfigStore::lastWrite(int command, int* channel, QByteArray* bytes) const
{
    auto it = m_lastWrites.find(command);
    if (it == m_lastWrites.end())
        return false;
    *channel = it->first;
    *bytes = it->second;
    return true;
}
