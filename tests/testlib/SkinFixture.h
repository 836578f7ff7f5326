#pragma once
// An installation tree for widget tests with one of the built skins selected: <root>/bin is the
// program folder, the runnable tree's skin folders are linked beside it, and Organization/Config.ini
// selects the skin ([style] style=1 dark, 2 light, 0 none). The application context is created for
// the tree and destroyed with the fixture, so each fixture sees its own skin. With english, the
// built Language/English.ini is selected too, so texts read as the user sees them.
#include "TestPaths.h"
#include <QFile>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "LibrarySettings.h"
#include "ScratchTree.h"

class SkinFixture {
public:
    explicit SkinFixture(int style, bool english = false)
    {
        const QString dist = (TestPaths::BinDir() + QStringLiteral("/.."));
        for (const char* folder : {"ResourcesBlank", "ResourcesWhite", "Language"})
            QFile::link(dist + QLatin1Char('/') + QLatin1String(folder), m_tree.Path(QLatin1String(folder)));
        m_tree.Write(QStringLiteral("Organization/Config.ini"),
                     QByteArray("[style]\nstyle=") + QByteArray::number(style) +
                         (english ? "\n[System]\nLanguage=English\n" : "\n"));
        CAppContext::Destroy();
        m_context = CAppContext::GetInstance();
        LibrarySettings::resetInstance(m_tree.Bin());
        CInitLanguage::Release();
        if (english) {
            CInitLanguage::GetInstance()->Init(m_tree.Bin());
            CInitLanguage::GetInstance()->SelectLanguage(
                m_tree.Path(QStringLiteral("Organization/Config.ini")));
        }
    }
    ~SkinFixture()
    {
        LibrarySettings::release();
        CAppContext::Destroy();
        CInitLanguage::Release();
    }

    CAppContext* Context() const { return m_context; }
    const ScratchTree& Tree() const { return m_tree; }

private:
    ScratchTree m_tree;
    CAppContext* m_context = nullptr;
};
