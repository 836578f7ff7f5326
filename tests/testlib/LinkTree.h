#pragma once
// Hard links (a copy where that fails) of every file under a folder, for a throw-away installation
// tree that runs a program of the build: /proc/self/exe of a program started from the copy names the
// copy, so the program finds the data folder beside it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <unistd.h>

// Every file under from, at the same place under to. False when a file could be neither linked nor
// copied.
inline bool LinkTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0 &&
            !QFile::copy(source, target))
            return false;
        QFile::setPermissions(target, QFileInfo(source).permissions());
    }
    return true;
}
