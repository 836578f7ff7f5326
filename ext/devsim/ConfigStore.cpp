#include "ConfigStore.h"

#include "Linkwright.h"
#include "LwWire.h"

#include <QHostAddress>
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
    quint32 v = ip("127.0.0.1");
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
    putInt(r, 0, 1); // first of four interfaces enabled
}

void seedSwitches(const DeviceSpec& d, QByteArray& r)
{
    putInt(r, 8, d.alarmIn > 0 ? 1 : 0);
    putInt(r, 56, 1);
    putInt(r, 64, 1);
    putInt(r, 196, d.talk ? 1 : 0);
}

using Seeder = std::function<void(const DeviceSpec&, QByteArray&)>;

// Contents of records beyond zeros. Add a line to seed another command.
const QMap<int, Seeder>& seeders()
{
    static const QMap<int, Seeder> table = {
        {17, seedDeviceInfo}, {31, seedChannelNames},  {92, seedScreenSizes},
        {20, seedNetwork},    {37, seedSecondNetwork}, {9, seedSwitches},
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
    putInt(r, 396, d.type);
    putInt(r, 400, d.digital);
    return r;
}

ConfigStore::ConfigStore(const DeviceSpec& spec)
{
    for (const lwwire::ConfigLayout& l : lwwire::configLayouts())
        m_records[l.command] = QByteArray(lwwire::wholeSize(l), '\0');
    for (auto it = seeders().begin(); it != seeders().end(); ++it)
        it.value()(spec, m_records[it.key()]);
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
    if (remember)
        m_lastWrites[command] = qMakePair(channel, bytes);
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
