/*
 * Converts names between QString and the records' byte-bounded UTF-8 form, and reads typed
 * seconds, all bounded by the header's limits and the executor's kMaxSeconds.
 */
#include "TourTaskRules.h"

#include <QStringView>

#include "CProcessMonitorProject.h"

namespace TourTaskRules {

std::string FitName(const QString& name)
{
    std::string out;
    const QStringView view(name);
    for (qsizetype i = 0; i < view.size();) {
        // One character: a surrogate pair stays whole.
        const qsizetype length =
            view[i].isHighSurrogate() && i + 1 < view.size() && view[i + 1].isLowSurrogate() ? 2 : 1;
        // Encoding one character at a time lets the loop stop before a multibyte sequence would be
        // split: with 62 bytes already used, a 3-byte character does not fit and the name ends
        // before it.
        const QByteArray bytes = view.mid(i, length).toUtf8();
        if (out.size() + size_t(bytes.size()) > size_t(kNameBytes))
            break;
        out.append(bytes.constData(), size_t(bytes.size()));
        i += length;
    }
    return out;
}

QString NameText(const std::string& name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

bool TaskNameFits(const QString& name)
{
    return name.size() <= kTaskNameChars && name.toUtf8().size() <= kNameBytes;
}

int Seconds(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value <= 0)
        return 0;
    // Values above the bound are clamped here rather than rejected; TaskTimeFits is the check that
    // rejects them.
    return int(std::min<qlonglong>(value, CProcessMonitorProject::kMaxSeconds));
}

int MaxTaskSeconds()
{
    return int(CProcessMonitorProject::kMaxSeconds);
}

bool TaskTimeFits(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 && value <= MaxTaskSeconds();
}

} // namespace TourTaskRules
