/*
 * Implements the settings singleton, which is created lazily and owned through a raw global
 * pointer. The constructor reads the style from Config.ini and resolves the data, skin and
 * style-sheet folders from it. The other methods read style sheets with skin paths substituted,
 * index the two split tables (with a shared fallback for a bad index) and draw previews from a
 * layout's grid. Text lookup goes through a language reader that is set once; the free LangText
 * records each key before translating it.
 */
#include "LibrarySettings.h"

#include "CIniReader.h"
#include "SplitGridEditor.h"
#include "TextKeyRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSettings>

namespace {

// Null until instance() or resetInstance() builds it; release() deletes it and sets it back to
// null.
LibrarySettings* g_settings = nullptr;

// The target of every out-of-range lookup; it is reset on each such call, so anything written
// through one returned reference does not carry over to the next.
SplitLayout g_noLayout;

} // namespace

LibrarySettings* LibrarySettings::instance()
{
    if (!g_settings)
        g_settings = new LibrarySettings(QCoreApplication::applicationDirPath());
    return g_settings;
}

void LibrarySettings::release()
{
    delete g_settings;
    g_settings = nullptr;
}

LibrarySettings* LibrarySettings::resetInstance(const QString& programDir)
{
    // Deleting first leaves dangling any pointer or layout reference kept from the old instance.
    delete g_settings;
    g_settings = new LibrarySettings(programDir);
    return g_settings;
}

LibrarySettings::LibrarySettings(const QString& programDir)
{
    m_dataFolder = existingFolder(programDir, QStringLiteral("../Organization/"));
    QSettings config(m_dataFolder + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    const int style = config.value(QStringLiteral("style/style")).toInt();
    // A missing file or key reads as 0; any other value, such as 5, also becomes style 0.
    m_style = style == 1 || style == 2 ? style : 0;
    const QString skin = m_style == 1   ? QStringLiteral("ResourcesBlank")
                         : m_style == 2 ? QStringLiteral("ResourcesWhite")
                                        : QString();
    // For style 0 the skin name is empty, so the relative path is "..//", which resolves to the
    // program folder's parent.
    m_skinFolder = existingFolder(programDir, QStringLiteral("../") + skin + QStringLiteral("/"));
    m_styleSheetFolder = existingFolder(programDir, QStringLiteral("../") + skin + QStringLiteral("/Qss/"));
    m_splitInfoPath = m_dataFolder + QStringLiteral("/SplitInfo.xml");
}

LibrarySettings::~LibrarySettings() = default;

QString LibrarySettings::styleSheet(const QString& fileName) const
{
    QFile file(m_styleSheetFolder + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // This is a literal replacement, not a regular expression: "url(.*?/a.png)" becomes "url(" +
    // skin folder + "/a.png)".
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral(".*?"), m_skinFolder);
}

SplitLayout& LibrarySettings::layout(int table, int index)
{
    if (index < 0 || index >= kTableSize) {
        g_noLayout = SplitLayout();
        return g_noLayout;
    }
    // Any table value other than Normal, such as 7, selects the custom table.
    return table == Normal ? m_normal[index] : m_custom[index];
}

const SplitLayout& LibrarySettings::layout(int table, int index) const
{
    return const_cast<LibrarySettings*>(this)->layout(table, index);
}

void LibrarySettings::buildPresets()
{
    // Tables change only on a result of 1, so every other result falls through and the presets
    // overwrite both tables.
    if (loadSplitInfo(*this) > 0)
        return;
    for (int i = 0; i < kTableSize; ++i)
        m_normal[i] = m_custom[i] = presetLayout(i);
}

QPixmap LibrarySettings::drawLayoutPreview(int table, int index, const QString& fillColour,
                                           const QString& lineColour) const
{
    if (!m_previewSize.isValid() || m_previewSize.isEmpty())
        return {};
    QPixmap pixmap(m_previewSize);
    pixmap.fill(QColor(fillColour));
    // Maps any table value other than Normal to Custom before the lookup.
    const SplitLayout& l = layout(table == Normal ? Normal : Custom, index);
    if (!l.IsStorable())
        return pixmap;
    SplitGrid grid;
    layoutToGrid(l, grid);
    QPainter painter(&pixmap);
    painter.setPen(QColor(lineColour));
    const double colWidth = double(pixmap.width()) / grid.cols;
    const double rowHeight = double(pixmap.height()) / grid.rows;
    // Endpoints are halved with integer division before scaling: with a width of 200 and 4
    // columns, both 4 and 5 map to x = 100.
    auto x = [&](int p) { return int(p / 2 * colWidth); };
    auto y = [&](int s) { return int(s / 2 * rowHeight); };
    for (const SplitGridEditor::Segment& line : SplitGridEditor::innerLines(grid))
        painter.drawLine(x(line.c1), y(line.r1), x(line.c2), y(line.r2));
    return pixmap;
}

QString LibrarySettings::langText(const QString& key) const
{
    if (!m_language)
        return key;
    const QString text = m_language->Value(QStringLiteral("String/") + key);
    return text.isEmpty() ? key : text;
}

void LibrarySettings::setLanguageFile(const QString& path)
{
    if (!m_languagePath.isEmpty() || path.isEmpty())
        return;
    m_languagePath = path;
    m_language = std::make_unique<CIniReader>(path);
}

QString existingFolder(const QString& programDir, const QString& relative)
{
    QDir dir(programDir);
    // absolutePath folds the ".." away; a failed cd gives an empty string.
    return dir.cd(relative) ? dir.absolutePath() : QString();
}

QPixmap pictureStripFrame(const QString& path, int count, int index)
{
    if (path.isEmpty() || count <= 0)
        return {};
    const QPixmap picture(path);
    // Integer division drops leftover pixels: a picture 100 wide with count 3 gives slices 33
    // wide, and index 2 starts at x = 66.
    const int width = picture.width() / count;
    return picture.copy(index * width, 0, width, picture.height());
}

QString LangText(const QString& key)
{
    // Every key is recorded before it is translated, including keys that have no entry.
    RecordTextKey(key);
    return LibrarySettings::instance()->langText(key);
}

void setLanguageFile(const QString& path)
{
    LibrarySettings::instance()->setLanguageFile(path);
}
