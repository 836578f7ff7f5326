#pragma once
// The program's state after the administrator logged in on an installation tree, for tests that then
// build the main window (against devsim): the application context, the language and the library
// settings read from the tree's Config.ini, the user "admin" with every right, and the data manager's
// stores loaded from the tree. Replaces what an earlier session left. GUI thread.
#include <QString>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "LibrarySettings.h"

// bin: the tree's program folder; config: its Organization/Config.ini.
inline void StartAdminSession(const QString& bin, const QString& config)
{
    CAppContext::Destroy();
    CInitLanguage::Release();
    CInitLanguage::GetInstance()->Init(bin);
    CInitLanguage::GetInstance()->SelectLanguage(config);
    LibrarySettings::resetInstance(bin);
    CAppContext* c = CAppContext::GetInstance();
    c->LoadConfig();
    c->strUserName = QStringLiteral("admin");
    c->nUserRight = 0xFFFF;
    c->mapChannelRight.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    c->BuildRightsMap();
    CDataManager::DestroyInstance();
    CDataManager* mgr = CDataManager::GetInstance();
    mgr->currentUserName = QStringLiteral("admin");
    mgr->LoadAll();
}
