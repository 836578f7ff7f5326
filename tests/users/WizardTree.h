#pragma once
// A scratch installation for the first-run wizard and the password reset: <root>/bin as program
// folder, Organization/ with the given Config.ini, the English sound folder beside bin/, and an
// application context made for the tree. The data manager a test used is destroyed with the tree.
#include <QDir>

#include "CAppContext.h"
#include "CDataManager.h"
#include "ScratchTree.h"

class WizardTree {
public:
    explicit WizardTree(const QByteArray& config = "[Login]\nFirst=true\n[System]\nLanguage=English\n")
    {
        m_tree.Write(QStringLiteral("Organization/Config.ini"), config);
        m_tree.MakeDir(QStringLiteral("sound/en"));
        CAppContext::Destroy();
        m_context = CAppContext::GetInstance();
    }
    ~WizardTree()
    {
        CDataManager::DestroyInstance();
        CAppContext::Destroy();
    }

    CAppContext* Context() const { return m_context; }
    const ScratchTree& Tree() const { return m_tree; }
    QString Data(const QString& name) const
    {
        return QDir(m_tree.Path(QStringLiteral("Organization"))).absoluteFilePath(name);
    }
    QString ConfigPath() const { return Data(QStringLiteral("Config.ini")); }

private:
    ScratchTree m_tree;
    CAppContext* m_context = nullptr;
};
