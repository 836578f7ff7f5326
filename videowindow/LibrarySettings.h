#pragma once
// The video-window library's own settings, independent of the program's context: the skin and
// style-sheet folders and the style number from Config.ini, the two tables of split layouts (ten
// normal, ten custom) kept in SplitInfo.xml, and the library's text lookup through the language file
// the program hands over once.
//
// Folders are resolved against a program folder (the running program's by default): the skin is
// "../ResourcesBlank/" for style 1, "../ResourcesWhite/" for style 2, the program folder's parent
// otherwise; the data folder is "../Organization/". A folder that does not exist stays empty.
//
// Threads: GUI thread only; instance() is not guarded.
#include "PaneronExport.h"
#include "SplitLayout.h"

#include <QPixmap>
#include <QSize>
#include <QString>
#include <memory>

class CIniReader;

class PANERON_EXPORT LibrarySettings {
public:
    static constexpr int kTableSize = 10;
    enum Table { Normal = 0, Custom = 1 };

    // The process-wide settings, created on the first call from the running program's folder.
    static LibrarySettings* instance();
    // Deletes the singleton; nothing in the library calls it, so it lives until the process ends.
    static void release();
    // Replaces the singleton by the settings of another program folder (tests use a tree of their own).
    static LibrarySettings* resetInstance(const QString& programDir);

    // Settings resolved against programDir (tests use a folder of their own). Reads Config.ini once.
    explicit LibrarySettings(const QString& programDir);
    ~LibrarySettings();

    const QString& skinFolder() const { return m_skinFolder; }
    int styleNumber() const { return m_style; }
    const QString& styleSheetFolder() const { return m_styleSheetFolder; }
    const QString& dataFolder() const { return m_dataFolder; }
    const QString& splitInfoPath() const { return m_splitInfoPath; }
    // A style sheet of the library's style-sheet folder with every ".*?" replaced by the skin folder;
    // empty when the file cannot be read.
    QString styleSheet(const QString& fileName) const;

    // The tables, read and written in place by the split window, the split chooser and the layout
    // editor. index outside 0..9 gives a shared empty layout that is never stored.
    SplitLayout& layout(int table, int index);
    const SplitLayout& layout(int table, int index) const;
    SplitLayout* normalTable() { return m_normal; }
    SplitLayout* customTable() { return m_custom; }

    QSize previewSize() const { return m_previewSize; }
    void setPreviewSize(const QSize& size) { m_previewSize = size; }

    // loadSplitInfo; unless both tables were read, the ten presets into the normal table and a copy
    // into the custom table. Never writes the file.
    void buildPresets();
    // True after the last load found a SplitInfo.xml it refused (damaged or hostile). The next
    // saveSplitInfo keeps that file as SplitInfo.xml.damaged (.damaged2 ... when that name is taken)
    // before writing, so it is not lost silently.
    bool splitInfoRefused() const { return m_refused; }
    void setSplitInfoRefused(bool refused) { m_refused = refused; }

    // The preview picture of a layout at the preview size: filled with fillColour, the inner lines
    // drawn in lineColour. A null pixmap while the preview size is not valid.
    QPixmap drawLayoutPreview(int table, int index, const QString& fillColour,
                              const QString& lineColour) const;

    // The library's translation of a text key ("Paneron.English text"): the language file's entry
    // "String/" + key, or the key itself when the entry is empty or no file was set.
    QString langText(const QString& key) const;
    // The first non-empty path sets the language file; later calls are ignored.
    void setLanguageFile(const QString& path);

private:
    QString m_skinFolder;
    int m_style = 0;
    QString m_styleSheetFolder;
    QString m_dataFolder;
    SplitLayout m_normal[kTableSize];
    SplitLayout m_custom[kTableSize];
    QSize m_previewSize;
    QString m_splitInfoPath;
    bool m_refused = false;
    QString m_languagePath;
    std::unique_ptr<CIniReader> m_language;
};

// SplitInfo.xml of the settings' data folder into its tables: 1 when both tables were read; 0 when
// there is no data folder, or the file cannot be loaded or lacks NormalSplit or CustoSplit; -201 without the
// root SplitInfo; -401 when a Split or Wnd lacks an attribute; -402 when a value is out of range (NID
// outside 1..10, a layout that is not storable, fewer or more cells than panes, an entry left out). The
// tables change only when 1 is returned.
PANERON_EXPORT int loadSplitInfo(LibrarySettings& settings);
// The same rules on the bytes of a file, into the given tables (the fuzz target's entry point).
PANERON_EXPORT int parseSplitInfo(const QByteArray& bytes, SplitLayout* normal, SplitLayout* custom);
// Writes both tables through a temporary file and a rename; true on success (failures are logged,
// and nothing is written without a data folder).
PANERON_EXPORT bool saveSplitInfo(LibrarySettings& settings);

// The index-th of count equal vertical slices of the picture at path; null for an empty path or a
// count that is not positive.
PANERON_EXPORT QPixmap pictureStripFrame(const QString& path, int count, int index);

// The absolute path of programDir/relative when that folder exists, else empty (the library's
// resource folders are resolved this way).
QString existingFolder(const QString& programDir, const QString& relative);

// The singleton's langText / setLanguageFile.
PANERON_EXPORT QString LangText(const QString& key);
PANERON_EXPORT void setLanguageFile(const QString& path);
