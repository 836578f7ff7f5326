#pragma once
// A scratch installation for the video-window library's widgets: <root>/bin as the program folder,
// Organization/Config.ini naming the skin, and the two skin folders of the runnable tree the build
// drew (beside the program folder) linked beside it. The library's settings singleton is pointed at it while
// the object lives.
#include "TestPaths.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "LibrarySettings.h"

class SkinTree {
public:
    explicit SkinTree(int style = 1)
    {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("bin"));
        root.mkpath(QStringLiteral("Organization"));
        for (const char* skin : {"ResourcesBlank", "ResourcesWhite"})
            QFile::link((TestPaths::BinDir() + QStringLiteral("/../")) + QLatin1String(skin),
                        m_dir.path() + QLatin1Char('/') + QLatin1String(skin));
        SetStyle(style);
    }
    ~SkinTree() { LibrarySettings::release(); }

    // Writes Config.ini with the style (1 dark, 2 white) and reloads the settings.
    void SetStyle(int style)
    {
        QFile config(Path(QStringLiteral("Organization/Config.ini")));
        if (config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            config.write(QStringLiteral("[style]\nstyle=%1\n").arg(style).toUtf8());
        config.close();
        // QSettings re-reads a file only when its size or time changed; two skins within one clock
        // tick would look alike.
        static int tick = 0;
        if (config.open(QIODevice::ReadWrite))
            config.setFileTime(QDateTime::currentDateTime().addSecs(++tick),
                               QFileDevice::FileModificationTime);
        LibrarySettings::resetInstance(Bin());
    }

    QString Bin() const { return Path(QStringLiteral("bin")); }
    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
};
