#include "TextKeyRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <mutex>

namespace {

constexpr char kRecordVariable[] = "ZORVIK_TEXT_KEY_RECORD";

struct KeyRecord {
    std::mutex mutex;
    QSet<QString> seen;
    QFile file;
};

// The record of this process, or null when the environment asks for none (decided once).
KeyRecord* Record()
{
    static KeyRecord* const record = []() -> KeyRecord* {
        const QString folder = qEnvironmentVariable(kRecordVariable);
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return nullptr;
        // The program's own name: a test that runs the program as a child records under its name.
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        auto* r = new KeyRecord; // lives to the process's end: lookups may come from late threads
        r->file.setFileName(
            QDir(folder).filePath(QStringLiteral("%1-%2.keys")
                                      .arg(program.isEmpty() ? QStringLiteral("program") : program)
                                      .arg(QCoreApplication::applicationPid())));
        if (!r->file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            qWarning("text keys: cannot write %s", qPrintable(r->file.fileName()));
            delete r;
            return nullptr;
        }
        return r;
    }();
    return record;
}

} // namespace

void RecordTextKey(const QString& key)
{
    KeyRecord* record = Record();
    if (!record || key.isEmpty())
        return;
    const std::lock_guard<std::mutex> lock(record->mutex);
    if (record->seen.contains(key))
        return;
    record->seen.insert(key);
    QString line = key;
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    // Written at once: a test that ends by a crash or an abort still leaves its keys.
    record->file.write((line + QLatin1Char('\n')).toUtf8());
    record->file.flush();
}
