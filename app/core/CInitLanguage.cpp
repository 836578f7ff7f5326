/*
 * Lists the language files and skin folders found under a base folder, then selects one language
 * from Config.ini and answers text lookups from its String section, falling back to the key. Init
 * must run before SelectLanguage, because selection only searches the list Init built. Selection
 * also stores the chosen language name in m_base, which GetLocale, GetLanguageIndex and
 * MakeCaptionPixmap's font choice read. IsTextOfKeyInAnyLanguage keeps a per-key cache under a
 * mutex. InstallQtTranslations swaps Qt's own translator for the selected locale.
 */
#include "CInitLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <QWidget>

#include "ConfigValue.h"
#include "ProgramDir.h"
#include "TextKeyRecord.h"

CInitLanguage* CInitLanguage::s_instance = nullptr;

CInitLanguage* CInitLanguage::GetInstance()
{
    // Created lazily without a lock, which holds only while start-up runs on one thread; after
    // Release the next call builds a new, empty instance.
    if (!s_instance)
        s_instance = new CInitLanguage();
    return s_instance;
}

void CInitLanguage::Release()
{
    delete s_instance;
    s_instance = nullptr;
}

CInitLanguage::~CInitLanguage()
{
    // The translator is removed only while the application object still exists, since
    // removeTranslator needs it.
    if (m_qtTranslator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_qtTranslator.get());
}

bool CInitLanguage::Init(const QString& folder)
{
    m_base = folder.isEmpty() ? ProgramDir() : folder;
    {
        std::lock_guard<std::mutex> lock(m_textsMutex);
        // The cache holds texts gathered from the languages listed so far, so it is dropped before
        // the list is rebuilt.
        m_textsOfKey.clear(); // the texts of the languages listed so far
    }
    ListLanguages();
    ListSkins();
    return true;
}

void CInitLanguage::ListLanguages()
{
    const QDir dir(m_base + QStringLiteral("/../Language"));
    if (!dir.exists())
        return;
    // The filter "*ini" matches any name that ends in "ini", not only ".ini".
    const QStringList files =
        dir.entryList({QStringLiteral("*ini")}, QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& file : files) {
        LanguageEntry entry;
        entry.path = QStringLiteral("%1/../Language/%2").arg(m_base, file);
        // Files that FileHoldsSerialisedVariant flags are left out of the list.
        if (FileHoldsSerialisedVariant(entry.path)) {
            qWarning("language: %s is damaged (it holds a serialised value); it is not offered",
                     qPrintable(entry.path));
            continue;
        }
        const QSettings info(entry.path, QSettings::IniFormat);
        entry.name = info.value(QStringLiteral("Info/Language")).toString();
        entry.author = info.value(QStringLiteral("Info/Author")).toString();
        // A file with no Info/Language value cannot be selected by name, so it is not listed.
        if (!entry.name.isEmpty())
            m_languages.append(entry);
    }
}

void CInitLanguage::ListSkins()
{
    const QDir dir(m_base + QLatin1Char('/') + m_skinFolderName);
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& name : names) {
        SkinEntry entry;
        entry.name = name;
        entry.folder = QStringLiteral("%1/%2").arg(m_skinFolderName, name);
        // A skin is kept only when its folder exists under m_base.
        if (QFileInfo::exists(m_base + QLatin1Char('/') + entry.folder))
            m_skins.append(entry);
    }
}

bool CInitLanguage::SelectLanguage(const QString& configPath)
{
    const QString path =
        configPath.isEmpty()
            ? QFileInfo(ProgramDir() + QStringLiteral("/../Organization/Config.ini")).absoluteFilePath()
            : configPath;
    const CIniReader config(path);
    const QString named = config.Value(QStringLiteral("System/Language"));
    // Takes the first listed entry whose name matches. On a match it stores the name in m_base and
    // loads that file as the dictionary; with no match nothing changes.
    const auto select = [this](const QString& name) {
        for (int i = 0; i < m_languages.size(); ++i) {
            if (m_languages[i].name == name) {
                m_base = name;
                m_selectedLanguage = i;
                m_dictionary = std::make_unique<CIniReader>(m_languages[i].path);
                return true;
            }
        }
        return false;
    };
    // The notice state is reset on each call, so a later successful selection clears an earlier
    // missing name.
    m_missingLanguage.clear();
    m_missingLanguageTold = false;
    if (select(named))
        return true;
    // A name no file carries: the texts are the English ones rather than the keys, and the language
    // list shows what is used (not its first entry, which a save would write). A file that names
    // no language selects none, as before any choice.
    if (named.isEmpty() || !select(QStringLiteral("English"))) {
        // Empty name, or the name is missing and there is no English file. m_base still takes the
        // name, but the dictionary and index stay as they were. The result is true only if an
        // earlier call had selected a language.
        m_base = named;
        return m_selectedLanguage >= 0;
    }
    // Example: Config.ini names "German", no file has that name, and "English" is listed. English
    // becomes the dictionary and m_base is "English", while m_missingLanguage keeps "German" for
    // the notice.
    m_missingLanguage = named;
    qWarning("language: Config.ini names %s, which has no language file; English is used",
             qPrintable(m_missingLanguage));
    return true;
}

bool CInitLanguage::IsTextOfKeyInAnyLanguage(const char* key, const QString& text) const
{
    const QString k = QString::fromUtf8(key);
    if (text == k)
        return true;
    std::lock_guard<std::mutex> lock(m_textsMutex);
    auto it = m_textsOfKey.find(k);
    // The first query for a key reads that key from every listed file once. Empty values are
    // skipped, and the list is cached even when it is empty.
    if (it == m_textsOfKey.end()) {
        QStringList texts;
        for (const LanguageEntry& entry : m_languages) {
            const QString t = CIniReader(entry.path).Value(QStringLiteral("String/") + k);
            if (!t.isEmpty())
                texts << t;
        }
        it = m_textsOfKey.insert(k, texts);
    }
    return it->contains(text);
}

bool CInitLanguage::ClaimMissingLanguageNotice()
{
    if (m_missingLanguage.isEmpty() || m_missingLanguageTold)
        return false;
    // Only the first caller gets true, until SelectLanguage resets the flag.
    m_missingLanguageTold = true;
    return true;
}

QString CInitLanguage::MissingLanguageText() const
{
    return Translate(TEXT_KEY("Main.The language %1 has no language file: English is used."))
        .arg(m_missingLanguage);
}

bool CInitLanguage::InstallQtTranslations()
{
    // The previous translator is removed first, so a switch to English leaves none installed.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    const QLocale locale = GetLocale();
    if (locale.language() == QLocale::English || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // For example, the locale zh_CN looks for qtbase_zh_CN.qm in Qt's translations folder, with
    // "_" joining the file name's parts.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning("language: Qt's own texts stay in English: no qtbase translation for %s in %s",
                 qPrintable(locale.name()), qPrintable(folder));
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    m_qtTranslator = std::move(translator);
    return true;
}

QString CInitLanguage::Translate(const QString& key) const
{
    // Keys pass through RecordTextKey before lookup; TranslateLanguageName skips this step.
    RecordTextKey(key);
    return Lookup(key);
}

QString CInitLanguage::TranslateLanguageName(const QString& name) const
{
    return Lookup(name);
}

QString CInitLanguage::Lookup(const QString& key) const
{
    if (!m_dictionary)
        return key;
    const QString text = m_dictionary->Value(QStringLiteral("String/") + key);
    // A key absent from the file, or present with an empty value, comes back unchanged.
    return text.isEmpty() ? key : text;
}

QString CInitLanguage::GetLanguageFile() const
{
    return m_selectedLanguage >= 0 ? m_languages[m_selectedLanguage].path : QString();
}

QString CInitLanguage::GetLanguageFilePath() const
{
    return GetLanguageFile();
}

QString CInitLanguage::GetLanguageFileAt(int index) const
{
    return index >= 0 && index < m_languages.size() ? m_languages[index].path : QString();
}

int CInitLanguage::GetLanguageIndex() const
{
    // Compares against m_base, the selected name. A name matching no entry gives 0, the same
    // answer as the first entry.
    for (int i = 0; i < m_languages.size(); ++i)
        if (m_languages[i].name == m_base)
            return i;
    return 0;
}

QLocale CInitLanguage::GetLocale() const
{
    // Only these exact names get their own locale; any other name, including "English", maps to US
    // English.
    if (m_base == QLatin1String("Chinese"))
        return QLocale(QLocale::Chinese, QLocale::China);
    if (m_base == QLatin1String("TradChinese"))
        return QLocale(QLocale::Chinese, QLocale::Taiwan);
    if (m_base == QLatin1String("FRANCAIS"))
        return QLocale(QLocale::French, QLocale::France);
    if (m_base == QLatin1String("Polan"))
        return QLocale(QLocale::Polish, QLocale::Poland);
    if (m_base == QLatin1String("Russian"))
        return QLocale(QLocale::Russian, QLocale::Russia);
    if (m_base == QLatin1String("Spanish"))
        return QLocale(QLocale::Spanish, QLocale::Spain);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

void CInitLanguage::TranslateWindowTitle(QWidget* widget) const
{
    // The current title is used as the key, so a title already translated is looked up again as a
    // key.
    if (widget && !widget->windowTitle().isEmpty())
        widget->setWindowTitle(Translate(widget->windowTitle()));
}

QString CInitLanguage::GetSkinName() const
{
    return m_selectedSkin >= 0 ? m_skins[m_selectedSkin].name : QString();
}

QString CInitLanguage::GetSkinFolder() const
{
    return m_selectedSkin >= 0 ? m_skins[m_selectedSkin].folder : QString();
}

bool CInitLanguage::IsFirstRun()
{
    // The first-run flag lives in a user-scope settings file (there is no registry on Linux).
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZorvikFirstRun"),
                    QStringLiteral("VideoClient"));
    // Any nonzero stored value means an earlier start already recorded the flag; a missing value
    // reads as 0.
    if (store.value(QStringLiteral("FirstTimeRun"), 0).toInt() != 0)
        return false;
    // Record the answer under the value that is read, so the next start is no longer the first.
    store.setValue(QStringLiteral("FirstTimeRun"), 1);
    // Written at once, so a crash later in this start does not make the next start count as the
    // first.
    store.sync();
    return true;
}
