#pragma once
// An installation tree for the configuration dialog's tests: the built skins linked beside bin/, the
// built language files copied (the language list skips links) with a second language of the test's
// own ("Testish", a few texts), and Organization/Config.ini in the given skin with English selected
// and the given keys. Start() builds the application context and the language module for the tree,
// as a (re)started program does.
#include "TestPaths.h"
#include <QDir>
#include <QFile>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "LibrarySettings.h"
#include "ScratchTree.h"

// The dialogs' style sheets come from the tree's skin (LibrarySettings).
// Texts of the test's second language, by key.
inline const char* const kTestishTexts[][2] = {
    {"Main.System Config", "Systemkonfig"},
    {"Main.Basic Config", "Grundkonfig"},
    {"Main.Save", "Sichern"},
    {"NewTab.Live View", "Live-Ansicht"},
};

class ConfigDialogTree {
public:
    explicit ConfigDialogTree(int style = 1, const QByteArray& keys = QByteArray())
    {
        const QString dist = (TestPaths::BinDir() + QStringLiteral("/.."));
        for (const char* folder : {"ResourcesBlank", "ResourcesWhite", "sound"})
            QFile::link(dist + QLatin1Char('/') + QLatin1String(folder), tree.Path(QLatin1String(folder)));
        tree.MakeDir(QStringLiteral("Language"));
        const QDir languages(dist + QStringLiteral("/Language"));
        for (const QString& file : languages.entryList({QStringLiteral("*.ini")}, QDir::Files))
            QFile::copy(languages.filePath(file), tree.Path(QStringLiteral("Language/") + file));
        QByteArray testish = "[Info]\nLanguage=Testish\nAuthor=tests\n[String]\n";
        for (const auto& text : kTestishTexts)
            testish += QByteArray(text[0]) + '=' + text[1] + '\n';
        tree.Write(QStringLiteral("Language/Testish.ini"), testish);
        tree.Write(QStringLiteral("Organization/Config.ini"),
                   "[style]\nstyle=" + QByteArray::number(style) + "\n[System]\nLanguage=English\n" + keys);
        Start();
    }
    ~ConfigDialogTree()
    {
        LibrarySettings::release();
        CAppContext::Destroy();
        CInitLanguage::Release();
    }

    CAppContext* Start()
    {
        CAppContext::Destroy();
        CInitLanguage::Release();
        CInitLanguage::GetInstance()->Init(tree.Bin());
        CInitLanguage::GetInstance()->SelectLanguage(ConfigPath());
        LibrarySettings::resetInstance(tree.Bin());
        context = CAppContext::GetInstance();
        context->nUserRight = 0xFFFF; // the administrator: the System Config page's user saves the settings
        return context;
    }
    // Storage folders inside the tree, named as a real Config.ini names them (a configuration backup
    // holds them, and a restore refuses one without them), then a restart.
    CAppContext* AddStorageFolders()
    {
        QByteArray storage = "\n[Storage]\n";
        for (const char* key : {"PicturePath", "HandleRecordPath", "RemoteRecordPath", "BackupRecordPath"})
            storage += QByteArray(key) + '=' + tree.Path(QLatin1String(key)).toUtf8() + '\n';
        QFile config(ConfigPath());
        if (!config.open(QIODevice::Append) || config.write(storage) != storage.size())
            qFatal("the test tree's Config.ini cannot be written");
        config.close();
        return Start();
    }
    QString ConfigPath() const { return tree.Path(QStringLiteral("Organization/Config.ini")); }
    QByteArray ConfigBytes() const
    {
        QFile f(ConfigPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ScratchTree tree;
    CAppContext* context = nullptr;
};
