#pragma once
// The installation the record-plan tests work on: two devices in the root group (id 10 "Gate" with
// four channels, id 11 "Lobby" with one), loaded into a fresh data manager with the record-plan
// stores read from the tree (none there at first, so the first save creates them), as after a login.
// The user holds every right, as the Record Plan page's user saving the plan does. The caller destroys
// the manager (CDataManager::DestroyInstance). GUI thread.
#include "AdminRights.h"
#include "ScratchData.h"

inline const char kRecordPlanDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="30"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Device group" OrgType="0"/>
</OrgInfo>
<DeviceInfo>
    <Device ID="10" DevName="Gate" bIp="0" Adress="10.0.0.1" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="0" DevFac="3" DevType="1" OrgID="0"/>
    <Device ID="11" DevName="Lobby" bIp="0" Adress="10.0.0.2" Port="80" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="1" DevType="2" OrgID="0"/>
</DeviceInfo>
)";

// False when the devices could not be loaded.
inline bool LoadRecordPlanData(const ScratchTree& tree)
{
    CDataManager* mgr = LoadScratchData(tree, kRecordPlanDataXml);
    if (!mgr)
        return false;
    HoldAllMenuRights();
    mgr->LoadRecordPlans();
    return true;
}
