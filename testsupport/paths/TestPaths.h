// Where the build and source folders of the running test or benchmark are, found at run time.
//
// Nothing here is compiled in: the build folder is the nearest folder above the running program
// that holds CMakeCache.txt (or ZORVIK_BUILD_DIR when set), and the source folder is the one that
// cache names. A checkout at any path so compiles to the same objects, and the shared ccache
// serves a clone at a new path. Any thread may call these; the answers are read once and kept.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace TestPaths {

namespace detail {

struct Folders {
    QString build;
    QString source;
};

inline Folders Find()
{
    Folders found;
    const QByteArray fromEnv = qgetenv("ZORVIK_BUILD_DIR");
    if (!fromEnv.isEmpty()) {
        found.build = QDir::cleanPath(QString::fromLocal8Bit(fromEnv));
    } else {
        QDir dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absoluteDir();
        do {
            if (dir.exists(QStringLiteral("CMakeCache.txt"))) {
                found.build = dir.absolutePath();
                break;
            }
        } while (dir.cdUp());
    }
    QFile cache(found.build + QStringLiteral("/CMakeCache.txt"));
    if (found.build.isEmpty() || !cache.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr,
                     "TestPaths: no CMakeCache.txt above the running program; set ZORVIK_BUILD_DIR\n");
        std::abort();
    }
    static const QByteArray key("CMAKE_HOME_DIRECTORY:INTERNAL=");
    while (!cache.atEnd()) {
        const QByteArray line = cache.readLine().trimmed();
        if (line.startsWith(key)) {
            found.source = QString::fromLocal8Bit(line.mid(key.size()));
            break;
        }
    }
    if (found.source.isEmpty()) {
        std::fprintf(stderr, "TestPaths: %s names no source folder\n", qPrintable(cache.fileName()));
        std::abort();
    }
    return found;
}

inline const Folders& Get()
{
    static const Folders folders = Find();
    return folders;
}

} // namespace detail

// The build folder (holds CMakeCache.txt).
inline QString BuildDir()
{
    return detail::Get().build;
}
// The source tree the build was configured from.
inline QString SourceDir()
{
    return detail::Get().source;
}
// The runnable tree's program folder (dist/bin) and its SDK folder.
inline QString BinDir()
{
    return detail::Get().build + QStringLiteral("/dist/bin");
}
inline QString SdkDir()
{
    return BinDir() + QStringLiteral("/SDK");
}

#ifdef ZORVIK_TEST_SOURCE_SUBDIR
// The folder of the calling test's sources (its path below the source tree is compiled in).
inline QString TestSourceDir()
{
    return SourceDir() + QStringLiteral("/" ZORVIK_TEST_SOURCE_SUBDIR);
}
#endif

} // namespace TestPaths
