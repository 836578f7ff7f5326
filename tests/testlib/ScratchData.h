#pragma once
// Devices and groups for the tests from a data.xml text: written into a scratch installation tree
// (ScratchTree, whose bin/ is the program folder) and loaded into a fresh data manager, as start-up
// loads them (groups, then devices). The caller destroys the manager (CDataManager::DestroyInstance)
// when done. For tests that link the data layer (app/data); GUI thread.
#include <QByteArray>
#include <QString>

#include "CDataManager.h"
#include "FieldText.h"
#include "ScratchTree.h"

// The new data manager with the text's groups and devices; null when its groups could not be read.
inline CDataManager* LoadScratchData(const ScratchTree& tree, const QByteArray& dataXml)
{
    tree.Write(QStringLiteral("Organization/data.xml"), dataXml);
    CDataManager::DestroyInstance();
    CDataManager* mgr = CDataManager::GetInstance();
    if (mgr->LoadOrgs() != 0)
        return nullptr;
    mgr->LoadDevices();
    return mgr;
}

// Stores a device of the given name (empty: none) and address, port 8000, in the root group of the
// loaded data manager; its id (> 0), or what AddDevice refused it with.
inline int AddNamedDevice(const char* name, const char* address)
{
    DEVICE_INFO d;
    CopyUtf8Field(d.szDevName, name);
    CopyUtf8Field(d.szDevIP, address);
    d.dwPort = 8000;
    return CDataManager::GetInstance()->AddDevice(d);
}
