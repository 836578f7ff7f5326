#include "ChannelRights.h"

#include "CAppContext.h"

namespace {
constexpr int kPreviewRightBit = 1;
}

QString ChannelRightKey(int devId, int channel)
{
    return QStringLiteral("%1:%2").arg(devId).arg(channel);
}

bool HasPreviewRight(const QMap<QString, QString>& rights, const QString& key)
{
    const QString admin = QStringLiteral("admin");
    const auto adminEntry = rights.constFind(admin);
    if (adminEntry != rights.constEnd() && adminEntry.value() == admin)
        return true;
    const auto entry = rights.constFind(key);
    if (entry == rights.constEnd())
        return false;
    bool ok = false;
    const qlonglong value = entry.value().toLongLong(&ok, 10);
    return ok && (value & kPreviewRightBit) != 0;
}

bool HasPreviewRight(const QString& key)
{
    return HasPreviewRight(CAppContext::GetInstance()->mapChannelRight, key);
}
