#pragma once
// A scratch installation whose Config.ini selects a skin and a language, brought up by the program's
// own start-up step (language list, Config.ini repair, language selection), then the application
// context for it: the skins, the language files and the sounds of the runnable tree linked beside
// it. Everything is released with the tree. GUI thread.
#include "TestPaths.h"
#include <QApplication>
#include <QFile>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "ConfigRepair.h"
#include "LibrarySettings.h"
#include "ScratchTree.h"

class LanguageTree {
public:
    // style: 1 dark, 2 light; language: a language file's name ("English", "Chinese"); more: further
    // lines of Config.ini.
    LanguageTree(int style, const QByteArray& language, const QByteArray& more = "[Login]\nFirst=true\n")
    {
        const QString dist = (TestPaths::BinDir() + QStringLiteral("/.."));
        for (const char* folder : {"ResourcesBlank", "ResourcesWhite", "Language", "sound"})
            QFile::link(dist + QLatin1Char('/') + QLatin1String(folder), m_tree.Path(QLatin1String(folder)));
        m_tree.Write(QStringLiteral("Organization/Config.ini"),
                     QByteArray("[style]\nstyle=") + QByteArray::number(style) +
                         "\n[System]\nLanguage=" + language + "\n" + more);
        CAppContext::Destroy();
        CInitLanguage::Release();
        m_repaired = StartLanguageAndSettings(m_tree.Bin()).written;
        CAppContext::GetInstance();
        LibrarySettings::resetInstance(m_tree.Bin());
    }
    ~LanguageTree()
    {
        qApp->setStyleSheet(QString());
        CDataManager::DestroyInstance();
        LibrarySettings::release();
        CAppContext::Destroy();
        CInitLanguage::Release();
    }
    LanguageTree(const LanguageTree&) = delete;
    LanguageTree& operator=(const LanguageTree&) = delete;

    const ScratchTree& Tree() const { return m_tree; }
    // Whether the start-up step had to write Config.ini anew (a language name it did not know).
    bool Repaired() const { return m_repaired; }

private:
    ScratchTree m_tree;
    bool m_repaired = false;
};
