/*
 * Loads and saves the tour store. Load hands the file and an element shape to XmlStoreFile, whose
 * callback clears both lists and the id counter; ReadPlans and ReadProjects then rebuild them,
 * each stopping at the first bad element with m_lastError set through FailAttribute. Save checks
 * the path and the user's right, then builds the whole document from the lists, writing Plans and
 * Projects only when that list is not empty. Plan ids come from NextPlanId on m_idCreator.
 * RemovePlan and RemovePlanByName also strip the removed plan's entries from every project.
 */
#include "XMLMonitorScheme.h"

#include <QByteArray>
#include <climits>
#include <cstring>
#include <tinyxml2.h>

#include "StoreErrors.h"
#include "UserRights.h"

using tinyxml2::XMLElement;

namespace {

// False for a null name, so a null name matches no record and is never compared as a string.
bool SameName(const std::string& stored, const char* name)
{
    return name && stored == name;
}

} // namespace

int XMLMonitorScheme::Fail(int code, const char* text)
{
    m_lastError = text;
    return code;
}

int XMLMonitorScheme::FailAttribute(const char* format, const char* name)
{
    // Replaces each %s in the format with the name: ("Not Found Attribute=[%s]", "wndNO") gives
    // Not Found Attribute=[wndNO].
    m_lastError = QByteArray(format).replace("%s", name).toStdString();
    return kStoreNoAttribute;
}

// Reads the required attributes in the order given into ints; on the first missing one sets the
// error text and returns false.
#define READ_REQUIRED(element, name, out)                                                                    \
    do {                                                                                                     \
        const char* value_ = (element)->Attribute(name);                                                     \
        if (!value_)                                                                                         \
            return FailAttribute("Not Found Attribute=[%s]", name);                                          \
        (out) = value_;                                                                                      \
    } while (0)

int XMLMonitorScheme::Load(const char* path)
{
    // A null path leaves the previously remembered path in place for a later Save.
    if (path)
        m_path = QString::fromUtf8(path);
    static const XmlShape shape{"MonitorScheme",
                                {{"MonitorScheme", {"Plans", "Projects"}},
                                 {"Plans", {"Plan"}},
                                 {"Plan", {"Task"}},
                                 {"Task", {"Window"}},
                                 {"Window", {"Channel"}},
                                 {"Projects", {"Project"}},
                                 {"Project", {"ITask"}}}};
    const int result = m_file.LoadRecords(path, shape, [this](const XMLElement* root) {
        m_projects.Clear();
        m_plans.Clear();
        // Reset together with the lists, so after the load idCreator comes only from this file's
        // attribute and plan ids.
        m_idCreator = 0;
        const int plans = ReadPlans(root->FirstChildElement("Plans"));
        // Projects are read only when every plan was read; a failing plan read returns its code
        // and leaves Projects unread.
        return plans != kStoreOk ? plans : ReadProjects(root->FirstChildElement("Projects"));
    });
    // The readers set their own texts; these codes come from the load alone.
    switch (result) {
    case kStoreNoPath:
        return Fail(result, "Invalid Param");
    case kStoreFileError:
        return Fail(result, "Load File Failed");
    case kStoreNoRoot:
        return Fail(result, "Not Found Root Node");
    default:
        return result;
    }
}

int XMLMonitorScheme::ReadPlans(const XMLElement* plans)
{
    // A file without Plans is valid: the plan list stays empty and idCreator stays 0.
    if (!plans)
        return kStoreOk;
    const char* text;
    READ_REQUIRED(plans, "idCreator", text);
    // idCreator is taken from the attribute first and then raised to each plan id read. With an
    // attribute of 3 and plans 2 and 7, it ends at 7, so the next new plan gets 8.
    m_idCreator = LeadingInt(text);
    for (const XMLElement* p = plans->FirstChildElement("Plan"); p; p = p->NextSiblingElement("Plan")) {
        const char* idText;
        const char* name;
        READ_REQUIRED(p, "idPlan", idText);
        READ_REQUIRED(p, "name", name);
        const int id = LeadingInt(idText);
        // Plans are found, removed and referred to by id: a second plan with one would be unreachable.
        if (FindPlan(id))
            return FailAttribute("Invalid Attribute=[%s]", "idPlan");
        XMLPlan* plan = m_plans.Append(std::make_unique<XMLPlan>(id, name));
        // Later plans must not be given an id that the file already uses.
        m_idCreator = qMax(m_idCreator, id);
        for (const XMLElement* t = p->FirstChildElement("Task"); t; t = t->NextSiblingElement("Task")) {
            // A task error ends the whole load; plans and tasks appended before it stay in the
            // store.
            const int result = ReadTask(t, plan);
            if (result != kStoreOk)
                return result;
        }
    }
    return kStoreOk;
}

int XMLMonitorScheme::ReadTask(const XMLElement* e, XMLPlan* plan)
{
    const char *id, *windowsText, *name, *time;
    READ_REQUIRED(e, "id", id);
    READ_REQUIRED(e, "windows", windowsText);
    READ_REQUIRED(e, "name", name);
    READ_REQUIRED(e, "time", time);
    const int windows = LeadingInt(windowsText);
    // The count is checked before the task is built, so the EnsureWindows call below cannot fail
    // on it.
    if (windows < 0 || windows > XMLTask::kMaxWindows)
        return FailAttribute("Invalid Attribute=[%s]", "windows");
    auto owned = std::make_unique<XMLTask>(LeadingInt(id), name, windows, LeadingInt(time));
    XMLTask* task = owned.get();
    // AddTask gives the task the plan's next counter value as its id, replacing the one read. It
    // fails only when the counter is at INT_MAX, and then the unique_ptr still owns and frees the
    // task.
    if (plan->AddTask(task) != 0)
        return FailAttribute("Invalid Attribute=[%s]", "id");
    // The plan's list owns the task now, so the local owner must let go of it.
    owned.release();
    // The constructor already made every slot, so here this only records the count read.
    task->EnsureWindows(windows);

    for (const XMLElement* w = e->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
        const char* number;
        READ_REQUIRED(w, "wndNO", number);
        // wndNO is 1-based in the file. wndNO 1 fills slot 0, while wndNO 0 gives -1, which
        // GetWindow rejects.
        XMLWindow* window = task->GetWindow(LeadingInt(number) - 1);
        if (!window)
            continue; // a slot outside 0..63: skipped with its channels
        for (const XMLElement* c = w->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
            const char *devId, *no, *subStream, *timeSpan, *presetPos;
            READ_REQUIRED(c, "id", devId);
            READ_REQUIRED(c, "no", no);
            READ_REQUIRED(c, "subStream", subStream);
            READ_REQUIRED(c, "timeSpan", timeSpan);
            READ_REQUIRED(c, "presetPos", presetPos);
            // Channels are appended in file order, the order in which the list's cursors later
            // walk them.
            window->AddChannel(LeadingInt(devId), LeadingInt(no), LeadingInt(subStream), LeadingInt(timeSpan),
                               LeadingInt(presetPos));
        }
    }
    return kStoreOk;
}

int XMLMonitorScheme::ReadProjects(const XMLElement* projects)
{
    if (!projects)
        return kStoreOk;
    for (const XMLElement* p = projects->FirstChildElement("Project"); p;
         p = p->NextSiblingElement("Project")) {
        const char* name;
        READ_REQUIRED(p, "name", name);
        // AddProject returns null only for a null name, which READ_REQUIRED has already excluded.
        XMLProject* project = AddProject(name);
        for (const XMLElement* t = p->FirstChildElement("ITask"); t; t = t->NextSiblingElement("ITask")) {
            const char *id, *begin;
            READ_REQUIRED(t, "id", id);
            READ_REQUIRED(t, "beginTime", begin);
            // endTime is optional here; only a missing id or beginTime stops the load.
            project->AddItemTask(LeadingInt(id), LeadingInt(begin), LeadingInt(t->Attribute("endTime")));
        }
    }
    return kStoreOk;
}

#undef READ_REQUIRED

int XMLMonitorScheme::Save()
{
    // Without a remembered path nothing is written, even when the store holds plans.
    if (m_path.isEmpty())
        return Fail(kStoreNoPath, "Invalid Param");
    // Checked before the document is built, so a user without the right causes no file work.
    if (!MayChangeStore(MenuRights::kTourTask, "save the tour plans"))
        return Fail(kStoreNoRight, "No Right");

    tinyxml2::XMLDocument doc;
    AddXmlDeclaration(&doc, "UTF-8");
    XMLElement* root = doc.NewElement("MonitorScheme");
    if (!m_plans.Empty()) {
        XMLElement* plans = doc.NewElement("Plans");
        // idCreator is written even when it is above every remaining id. Because Load takes the
        // larger of it and the ids, ids of deleted plans are not handed out again after a reload.
        plans->SetAttribute("idCreator", m_idCreator);
        m_plans.ForEach([&](const XMLPlan& plan) {
            XMLElement* p = doc.NewElement("Plan");
            p->SetAttribute("idPlan", plan.GetId());
            p->SetAttribute("name", plan.strName.c_str());
            plan.Tasks().ForEach([&](const XMLTask& task) {
                XMLElement* t = doc.NewElement("Task");
                t->SetAttribute("id", task.nId);
                t->SetAttribute("name", task.strName.c_str());
                t->SetAttribute("windows", task.nWindows);
                t->SetAttribute("time", task.nTime);
                // Only the first nWindows slots are written, capped at kMaxWindows; slots past the
                // count are not saved even when they hold windows.
                const int count = qMin(task.nWindows, XMLTask::kMaxWindows);
                for (int slot = 0; slot < count; ++slot) {
                    const XMLWindow* window = task.GetWindow(slot);
                    if (!window)
                        continue;
                    XMLElement* w = doc.NewElement("Window");
                    // Written 1-based to match the -1 in ReadTask: slot 0 is saved as wndNO 1.
                    w->SetAttribute("wndNO", window->GetNumber() + 1);
                    window->Channels().ForEach([&](const XMLChannel& channel) {
                        XMLElement* c = doc.NewElement("Channel");
                        c->SetAttribute("id", channel.nDevID);
                        c->SetAttribute("no", channel.nChannelNo);
                        c->SetAttribute("subStream", channel.nSubStream);
                        c->SetAttribute("timeSpan", channel.nTimeSpan);
                        c->SetAttribute("presetPos", channel.nPresetPos);
                        w->InsertEndChild(c);
                    });
                    t->InsertEndChild(w);
                }
                p->InsertEndChild(t);
            });
            plans->InsertEndChild(p);
        });
        root->InsertEndChild(plans);
    }
    if (!m_projects.Empty()) {
        XMLElement* projects = doc.NewElement("Projects");
        m_projects.ForEach([&](const XMLProject& project) {
            XMLElement* p = doc.NewElement("Project");
            p->SetAttribute("name", project.strName.c_str());
            project.ItemTasks().ForEach([&](const XMLItemTask& item) {
                XMLElement* t = doc.NewElement("ITask");
                t->SetAttribute("id", item.nPlanId);
                t->SetAttribute("beginTime", static_cast<unsigned>(item.nBeginTime));
                t->SetAttribute("endTime", static_cast<unsigned>(item.nEndTime));
                p->InsertEndChild(t);
            });
            projects->InsertEndChild(p);
        });
        root->InsertEndChild(projects);
    }
    doc.InsertEndChild(root);
    // Every failure from XmlStoreFile, including its refusal for a kept file, is reported as
    // kStoreFileError.
    if (m_file.Save(m_path, doc) != kStoreOk)
        return Fail(kStoreFileError, "Save File Failed");
    return kStoreOk;
}

bool XMLMonitorScheme::NextPlanId(int* id)
{
    // Stops at INT_MAX so the increment cannot overflow; AddPlan and InsertPlan then fail instead
    // of reusing an id. With idCreator 5 the next id is 6.
    if (m_idCreator == INT_MAX)
        return false;
    *id = ++m_idCreator;
    return true;
}

XMLPlan* XMLMonitorScheme::AddPlan(const char* name)
{
    int id;
    if (!name || !NextPlanId(&id))
        return nullptr;
    return m_plans.Append(std::make_unique<XMLPlan>(id, name));
}

int XMLMonitorScheme::InsertPlan(XMLPlan* plan)
{
    int id;
    // On -1 the caller still owns the plan; on 0 the list owns it and the caller must not delete
    // it.
    if (!plan || !NextPlanId(&id))
        return -1;
    // Any id the plan carried is replaced, which keeps plan ids unique in the store.
    plan->SetId(id);
    m_plans.Append(std::unique_ptr<XMLPlan>(plan));
    return 0;
}

XMLPlan* XMLMonitorScheme::FindPlan(int id) const
{
    return m_plans.Find([&](const XMLPlan& p) { return p.GetId() == id; });
}

XMLPlan* XMLMonitorScheme::FindPlanByName(const char* name) const
{
    return m_plans.Find([&](const XMLPlan& p) { return SameName(p.strName, name); });
}

void XMLMonitorScheme::RemoveItemTasksOfPlan(int planId)
{
    m_projects.ForEach([&](XMLProject& project) { project.RemoveItemTasksOfPlan(planId); });
}

int XMLMonitorScheme::RemovePlan(int id)
{
    // Take removes the plan from the list, and the plan is freed when this unique_ptr leaves the
    // function; an unknown id yields no plan.
    std::unique_ptr<XMLPlan> plan = m_plans.Take(FindPlan(id));
    if (!plan)
        return -1;
    // Project entries are dropped only after the plan was found, so an unknown id changes no
    // project.
    RemoveItemTasksOfPlan(id);
    return 0;
}

int XMLMonitorScheme::RemovePlanByName(const char* name)
{
    if (!name)
        return 0;
    std::unique_ptr<XMLPlan> plan = m_plans.Take(FindPlanByName(name));
    if (!plan)
        return -1;
    // The id is read while the plan still exists, before the unique_ptr frees it.
    RemoveItemTasksOfPlan(plan->GetId());
    return 0;
}

void XMLMonitorScheme::ClearPlans()
{
    m_plans.Clear();
    // With the counter back at 0, the next plan gets id 1.
    m_idCreator = 0;
}

XMLProject* XMLMonitorScheme::AddProject(const char* name)
{
    if (!name)
        return nullptr;
    return m_projects.Append(std::make_unique<XMLProject>(name));
}

int XMLMonitorScheme::InsertProject(XMLProject* project)
{
    if (!project)
        return -1;
    // The list takes ownership; project names are not checked for duplicates, here or in
    // AddProject.
    m_projects.Append(std::unique_ptr<XMLProject>(project));
    return 0;
}

XMLProject* XMLMonitorScheme::FindProject(const char* name) const
{
    return m_projects.Find([&](const XMLProject& p) { return SameName(p.strName, name); });
}

int XMLMonitorScheme::RemoveProject(const char* name)
{
    if (!name)
        return -1;
    // Only the first project with the name is removed; a second project of the same name stays.
    m_projects.RemoveFirst([&](const XMLProject& p) { return SameName(p.strName, name); });
    return 0;
}
