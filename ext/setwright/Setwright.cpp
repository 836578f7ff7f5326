// The exported functions: the library's one window, its texts and its call log.
#include "Setwright.h"

#include "SetwrightWindow.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRect>

using setwright::SetwrightWindow;

namespace {

// A language file larger than this is not read (the program's own files are far smaller).
constexpr qint64 kMaxLanguageFileBytes = 8 * 1024 * 1024;
// Lines the call log keeps; older ones are dropped.
constexpr int kMaxLogLines = 2000;

struct Library {
    QHash<QString, QString> texts; // "Group.English text" -> translation
    QPointer<SetwrightWindow> window;
    QStringList log;
};

Library& Lib()
{
    static Library lib;
    return lib;
}

void Log(const QString& line)
{
    QStringList& log = Lib().log;
    log.append(line);
    if (log.size() > kMaxLogLines)
        log.removeFirst();
}

// The "[String]" section of an INI language file: key=value lines (UTF-8).
QHash<QString, QString> ReadLanguage(const QString& path)
{
    QHash<QString, QString> texts;
    QFile file(path);
    if (path.isEmpty() || file.size() > kMaxLanguageFileBytes || !file.open(QIODevice::ReadOnly))
        return texts;
    bool inStrings = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inStrings = line.compare(QLatin1String("[String]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inStrings || eq <= 0)
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        if (!value.isEmpty())
            texts.insert(line.left(eq).trimmed(), value);
    }
    return texts;
}

// The language file's text of a key, else the key's English (the text after its first dot).
QString Translate(const char* key)
{
    const QString k = QString::fromUtf8(key);
    const auto it = Lib().texts.constFind(k);
    if (it != Lib().texts.constEnd())
        return *it;
    const qsizetype dot = k.indexOf(QLatin1Char('.'));
    return dot < 0 ? k : k.mid(dot + 1);
}

} // namespace

extern "C" {

SETWRIGHT_API bool Setwright_Language(QString languageFile)
{
    Log(QStringLiteral("Language %1").arg(languageFile));
    Lib().texts = ReadLanguage(languageFile);
    return !Lib().texts.isEmpty();
}

SETWRIGHT_API bool Setwright_Init(QWidget* page)
{
    Log(QStringLiteral("Init"));
    if (!page || Lib().window)
        return false;
    Lib().window = new SetwrightWindow(page, Translate, Log);
    return true;
}

SETWRIGHT_API bool Setwright_SetCallbackFunc(SetwrightGetCallback get, SetwrightSetCallback set,
                                             uintptr_t user)
{
    Log(QStringLiteral("SetCallbackFunc"));
    if (!Lib().window || !get || !set)
        return false;
    Lib().window->SetCallbacks(get, set, user);
    return true;
}

SETWRIGHT_API bool Setwright_Refresh()
{
    Log(QStringLiteral("Refresh"));
    if (!Lib().window)
        return false;
    Lib().window->Refresh();
    return true;
}

SETWRIGHT_API bool Setwright_MoveWindow(QRect* rect, bool show)
{
    if (!rect) {
        Log(QStringLiteral("MoveWindow null"));
        return false;
    }
    Log(QStringLiteral("MoveWindow %1,%2 %3x%4 %5")
            .arg(rect->x())
            .arg(rect->y())
            .arg(rect->width())
            .arg(rect->height())
            .arg(show ? 1 : 0));
    SetwrightWindow* window = Lib().window;
    if (!window)
        return false;
    // A child of the page: the page's area, whatever its place in its own parent.
    window->setGeometry(QRect(QPoint(0, 0), rect->size()));
    window->setVisible(show);
    if (show)
        window->raise();
    return true;
}

SETWRIGHT_API bool Setwright_UnInit()
{
    Log(QStringLiteral("UnInit"));
    SetwrightWindow* window = Lib().window;
    if (!window)
        return false;
    window->StopPreview();
    // Inside a callback's wait the window goes once that callback has returned.
    if (window->Busy())
        window->deleteLater();
    else
        delete window;
    Lib().window = nullptr;
    return true;
}

SETWRIGHT_API bool Setwright_CallLog(QStringList* out, bool clear)
{
    if (!out)
        return false;
    *out = Lib().log;
    if (clear)
        Lib().log.clear();
    return true;
}

} // extern "C"
