/*
 * Reads and writes backupPeriod.xml. Load passes the parsed root to a callback that replaces every
 * week with the file's Week elements and their Period children. Save checks the right and writes
 * every week and period back from memory. Weeks own their periods in CursorLists. A period's nId
 * is never stored; each load numbers it again from 0 within its week.
 */
#include "CXmlBackupPeriodTimeManager.h"

#include <tinyxml2.h>

#include "StoreErrors.h"
#include "UserRights.h"

using tinyxml2::XMLElement;

CXmlBackupPeriod* CXmlBackupWeek::AddPeriod(int id, int status, int startTime, int endTime, int type)
{
    // Ids are not checked for uniqueness, and FindPeriod returns the first period with the id.
    return m_periods.Append(std::make_unique<CXmlBackupPeriod>(id, status, startTime, endTime, type));
}

CXmlBackupPeriod* CXmlBackupWeek::FindPeriod(int id) const
{
    return m_periods.Find([&](const CXmlBackupPeriod& p) { return p.nId == id; });
}

CXmlBackupWeek* CXmlBackupPeriodTimeManager::AddWeek(int weekNo)
{
    return m_weeks.Append(std::make_unique<CXmlBackupWeek>(weekNo));
}

CXmlBackupWeek* CXmlBackupPeriodTimeManager::FindWeek(int weekNo) const
{
    return m_weeks.Find([&](const CXmlBackupWeek& w) { return w.nWeekNo == weekNo; });
}

int CXmlBackupPeriodTimeManager::Load(const char* path)
{
    if (path)
        m_path = QString::fromUtf8(path);
    static const XmlShape shape{"BackupManager",
                                {{"BackupManager", {"Weeks"}}, {"Weeks", {"Week"}}, {"Week", {"Period"}}}};
    return m_file.LoadRecords(path, shape, [this](const XMLElement* root) {
        // The weeks are cleared only once the file has parsed and has the root, so a failed load
        // keeps them.
        m_weeks.Clear();
        const XMLElement* weeks = root->FirstChildElement("Weeks");
        // Without a Weeks element the loop never runs: the weeks end up empty, and the result is
        // still 0.
        for (const XMLElement* w = weeks ? weeks->FirstChildElement("Week") : nullptr; w;
             w = w->NextSiblingElement("Week")) {
            // WeekNo is taken as read, with no range check. Two Week elements with one number are
            // both added, and FindWeek finds the first.
            CXmlBackupWeek* week = AddWeek(LeadingInt(w->Attribute("WeekNo")));
            // The counter restarts for each week, so a week with three Period elements gets ids 0,
            // 1 and 2.
            int id = 0;
            for (const XMLElement* p = w->FirstChildElement("Period"); p;
                 p = p->NextSiblingElement("Period")) {
                // An absent attribute reads as 0.
                week->AddPeriod(id++, LeadingInt(p->Attribute("Status")),
                                LeadingInt(p->Attribute("StartTime")), LeadingInt(p->Attribute("EndTime")),
                                LeadingInt(p->Attribute("type")));
            }
        }
        return kStoreOk;
    });
}

int CXmlBackupPeriodTimeManager::Save()
{
    if (m_path.isEmpty())
        return kStoreNoPath;
    if (!MayChangeStore(MenuRights::kRecordPlan, "save the record plan's times"))
        return kStoreNoRight;

    tinyxml2::XMLDocument doc;
    AddXmlDeclaration(&doc, "UTF-8");
    XMLElement* root = doc.NewElement("BackupManager");
    // With no weeks, Weeks is left out, and loading that file yields no weeks.
    if (!m_weeks.Empty()) {
        XMLElement* weeks = doc.NewElement("Weeks");
        m_weeks.ForEach([&](const CXmlBackupWeek& week) {
            XMLElement* w = doc.NewElement("Week");
            w->SetAttribute("WeekNo", week.nWeekNo);
            // nId is not written, since the reader renumbers the periods.
            week.Periods().ForEach([&](const CXmlBackupPeriod& period) {
                XMLElement* p = doc.NewElement("Period");
                p->SetAttribute("Status", period.nStatus);
                p->SetAttribute("StartTime", period.nStartTime);
                p->SetAttribute("EndTime", period.nEndTime);
                p->SetAttribute("type", period.nType);
                w->InsertEndChild(p);
            });
            weeks->InsertEndChild(w);
        });
        root->InsertEndChild(weeks);
    }
    doc.InsertEndChild(root);
    return m_file.Save(m_path, doc);
}
