#pragma once
// The tour configuration, kept as MonitorScheme.xml in the data folder: tour plans (named lists of
// tasks) and tour projects (named time tables that start a plan at a minute of the day).
//
// No lock and not safe for concurrent use: the GUI thread edits and saves; the tour executor walks
// the running plan's tasks and works on deep copies of them. The data manager owns one store.
//
// Plan ids are ints, unique in the store: they come from idCreator, which only grows while the
// store lives and after a load is at least the highest id read.
#include <QString>
#include <string>

#include "CursorList.h"
#include "XMLTourRecords.h"
#include "XmlStoreFile.h"

namespace tinyxml2 {
class XMLElement;
}

class XMLMonitorScheme {
public:
    XMLMonitorScheme() = default;
    virtual ~XMLMonitorScheme() = default;
    XMLMonitorScheme(const XMLMonitorScheme&) = delete;
    XMLMonitorScheme& operator=(const XMLMonitorScheme&) = delete;

    // Remembers the path and replaces the store by the file's content. -101 "Invalid Param" for a
    // null path; -102 "Load File Failed"; -201 "Not Found Root Node" (with these three the store
    // stays as it was: XmlStoreFile); -202 "Not Found Attribute=[name]" for the first required
    // attribute missing, or "Invalid Attribute=[name]" for a window count outside 0..64 or a plan id
    // given twice (what was read before the error stays). After an error on an existing file, Save
    // refuses to write over it until a load succeeds.
    int Load(const char* path);
    // Writes the whole store to the remembered path: -101 "Invalid Param" without one, -102 "Save
    // File Failed" when it cannot be written (or the last load found it damaged), -103 "No Right"
    // (the file untouched, a log line) when the logged-in user lacks the Tour & Task page's right
    // (UserRights::MayChange), else 0.
    int Save();
    // The text of the last error; a successful call leaves it as it was.
    const char* GetLastError() const { return m_lastError.c_str(); }

    // Plans. AddPlan/InsertPlan give the next id (null/-1 for null, or when no id is left).
    XMLPlan* AddPlan(const char* name);
    int InsertPlan(XMLPlan* plan);
    XMLPlan* FindPlan(int id) const;
    XMLPlan* FindPlanByName(const char* name) const;
    bool PlanNameExists(const char* name) const { return FindPlanByName(name); }
    // Deletes the plan and every project entry of its id; -1 when no plan has the id.
    int RemovePlan(int id);
    // The same by name; -1 when none, 0 for a null name.
    int RemovePlanByName(const char* name);
    XMLPlan* GetFirstPlan() { return m_plans.First(); }
    // The plans in order, for walks that leave the store's plan cursor alone.
    const CursorList<XMLPlan>& Plans() const { return m_plans; }
    XMLPlan* GetNextPlan() { return m_plans.Next(); }
    // Deletes every plan and sets idCreator to 0.
    void ClearPlans();
    int GetIdCreator() const { return m_idCreator; }

    // Projects.
    XMLProject* AddProject(const char* name);
    int InsertProject(XMLProject* project);
    XMLProject* FindProject(const char* name) const;
    bool ProjectExists(const char* name) const { return FindProject(name); }
    // 0 whether or not a project had the name; -1 for a null name.
    int RemoveProject(const char* name);
    XMLProject* GetFirstProject() { return m_projects.First(); }
    XMLProject* GetNextProject() { return m_projects.Next(); }
    void ClearProjects() { m_projects.Clear(); }
    // The file could not be read at its last load and is kept: saves are refused (XmlStoreFile).
    bool IsFileKept() const { return m_file.IsKept(); }

private:
    int Fail(int code, const char* text);
    int FailAttribute(const char* format, const char* name);
    int ReadPlans(const tinyxml2::XMLElement* plans);
    int ReadTask(const tinyxml2::XMLElement* e, XMLPlan* plan);
    int ReadProjects(const tinyxml2::XMLElement* projects);
    bool NextPlanId(int* id);
    void RemoveItemTasksOfPlan(int planId);

    QString m_path; // remembered by Load
    CursorList<XMLProject> m_projects;
    CursorList<XMLPlan> m_plans;
    int m_idCreator = 0; // the last plan id given
    std::string m_lastError;
    XmlStoreFile m_file;
};
