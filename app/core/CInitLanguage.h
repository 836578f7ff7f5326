#pragma once
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <memory>
#include <mutex>

#include "CIniReader.h"
#include "TextKey.h"

class QTranslator;
class QWidget;

struct LanguageEntry {
    QString path;   // "<base>/../Language/<file>", not normalised
    QString name;   // Info/Language: the value Config.ini System/Language selects it by
    QString author; // Info/Author
};

struct SkinEntry {
    QString reserved;
    QString name;   // sub-folder name
    QString folder; // "skin/<name>"
    int flags = 0;
};

// The language module: lists the language files beside the program, selects the one Config.ini
// names, and translates text keys ("Group.English text") through its section String, falling back
// to the key itself.
//
// Threads: GetInstance, Init and SelectLanguage run on the GUI thread during start-up, before other
// threads exist. Afterwards Translate (and the other getters) may be called from any thread: the
// dictionary is only read, and a lookup never inserts.
class CInitLanguage {
public:
    static CInitLanguage* GetInstance();
    static void Release();
    virtual ~CInitLanguage();

    // Empty folder means the program's folder. Builds the language list and the skin list
    // (appending when called again). Returns true.
    bool Init(const QString& folder = QString());
    // Selects the language named by System/Language of the Config.ini at path (empty: the program's
    // ../Organization/Config.ini). A name with no language file selects English instead (when its
    // file is there), and MissingLanguage names what Config.ini asked for. Returns whether a language
    // is selected; a failed selection keeps an earlier one.
    bool SelectLanguage(const QString& configPath = QString());
    // Whether text is the key's text in some listed language file, or the key itself: a name the
    // program wrote in the language of that day (the first device group), to be shown in today's.
    bool IsTextOfKeyInAnyLanguage(const char* key, const QString& text) const;
    // The language Config.ini named that has no language file, English being used instead; empty
    // when the named one is used.
    QString MissingLanguage() const { return m_missingLanguage; }
    // True once while MissingLanguage is set: the one place that tells the operator.
    bool ClaimMissingLanguageNotice();
    // The operator's text for MissingLanguage (translated).
    QString MissingLanguageText() const;

    // Qt's own texts (file chooser, standard buttons) in the selected language: installs qtbase's
    // translation for GetLocale() from Qt's translations folder (Debian: qt6-translations-l10n) on the
    // application, replacing one installed before; English needs none. Returns whether a
    // translation is installed. GUI thread, with the application object made.
    bool InstallQtTranslations();

    QString Translate(const QString& key) const;
    QString Translate(const char* key) const { return Translate(QString::fromUtf8(key)); }
    // A language's name as the selected language writes it. The name comes from a language file, not
    // from the code, so it stays out of the record of text keys the code looks up.
    QString TranslateLanguageName(const QString& name) const;

    QString GetLanguageFile() const;
    QString GetLanguageFilePath() const;
    QString GetLanguageFileAt(int index) const;
    int GetLanguageIndex() const;
    QString GetLanguageName() const { return m_base; }
    void SetLanguageName(const QString& name) { m_base = name; }
    QLocale GetLocale() const;
    void TranslateWindowTitle(QWidget* widget) const;
    QString GetSkinName() const;
    QString GetSkinFolder() const;
    const QList<LanguageEntry>& GetLanguages() const { return m_languages; }

    // True the first time it is asked on this account (a user-scope settings file), and records the
    // answer so that later calls return false.
    static bool IsFirstRun();

private:
    CInitLanguage() = default;
    void ListLanguages();
    void ListSkins();
    QString Lookup(const QString& key) const; // the selected language's text, or the key

    static CInitLanguage* s_instance;

    QString m_base; // Init's folder, then the selected language name
    QString m_skinFolderName = QStringLiteral("skin");
    QList<LanguageEntry> m_languages;
    QList<SkinEntry> m_skins;
    int m_selectedSkin = -1; // never set: no operation selects a skin
    int m_selectedLanguage = -1;
    QString m_missingLanguage;
    mutable std::mutex m_textsMutex; // guards m_textsOfKey
    mutable QHash<QString, QStringList> m_textsOfKey;
    bool m_missingLanguageTold = false;
    std::unique_ptr<CIniReader> m_dictionary;
    std::unique_ptr<QTranslator> m_qtTranslator; // installed on the application while set
};

// Shorthand for CInitLanguage::GetInstance()->Translate(key).
inline QString Translate(const char* key)
{
    return CInitLanguage::GetInstance()->Translate(key);
}
