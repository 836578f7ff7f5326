/*
 * Keeps one widget pointer per page type, and four for the live view, filled on first request
 * through a factory. Slot maps a type and live index to its storage cell, or to null, and GetPage,
 * PeekPage and slot_Creat all go through it. GetPage creates a missing page on the GUI thread;
 * called from another thread, it queues slot_Creat instead. GetInstance records the program's
 * registry in g_program, which is what AskPagesToSave reads. Page names come from the kPages table
 * through Translate.
 */
#include "CGuiCenter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>
#include <iterator>
#include <vector>

#include "CInitLanguage.h"
#include "ProgramPages.h"
#include "TextKey.h"
#include "UnsavedPage.h"

namespace {
struct PageEntry {
    int type;
    const char* name;
};
// The only valid page types. IsPageType and PageName search this table in order, so a value such
// as 3 that is missing from it counts as no page type.
const PageEntry kPages[] = {
    {CGuiCenter::kLiveView, TEXT_KEY("NewTab.Live View")},
    {CGuiCenter::kEvent, TEXT_KEY("NewTab.Event")},
    {CGuiCenter::kPlayback, TEXT_KEY("NewTab.Playback")},
    {CGuiCenter::kEmap, TEXT_KEY("NewTab.E-Map")},
    {CGuiCenter::kLog, TEXT_KEY("NewTab.Log")},
    {CGuiCenter::kDeviceCfg, TEXT_KEY("NewTab.Device Configuration")},
    {CGuiCenter::kUsers, TEXT_KEY("NewTab.Users")},
    {CGuiCenter::kDevices, TEXT_KEY("NewTab.Devices")},
    {CGuiCenter::kTourTask, TEXT_KEY("NewTab.Tour Task")},
    {CGuiCenter::kEventCfg, TEXT_KEY("NewTab.Event Configuration")},
    {CGuiCenter::kRecordPlan, TEXT_KEY("NewTab.Record Plan")},
};

// Without a QCoreApplication this returns false, so GetPage then behaves as if it were off the GUI
// thread.
bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

CGuiCenter* g_program = nullptr; // the program's registry once GetInstance made it
} // namespace

// The function-local static is set once, on the first call, and the same expression also fills
// g_program.
CGuiCenter* CGuiCenter::GetInstance()
{
    // Lives as long as the program (pages point at it).
    static CGuiCenter* instance = g_program = new CGuiCenter;
    return instance;
}

CGuiCenter::CGuiCenter(PageFactory factory) : m_factory(std::move(factory))
{
    // An empty factory, the constructor's default, falls back to MakeProgramPage.
    if (!m_factory)
        m_factory = MakeProgramPage;
    // Every registry, the program's included, builds its event page here through the factory.
    slot_Creat(kEvent, 0);
}

bool CGuiCenter::IsPageType(int type)
{
    for (const PageEntry& e : kPages)
        if (e.type == type)
            return true;
    return false;
}

QString CGuiCenter::PageName(int type)
{
    for (const PageEntry& e : kPages)
        if (e.type == type)
            return Translate(e.name);
    return QString();
}

QWidget* CGuiCenter::MakePlaceholder(int type)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PlaceholderPage"));
    auto* text =
        new QLabel(Translate("Main.The page %1 is not part of this build yet.").arg(PageName(type)), page);
    text->setObjectName(QStringLiteral("labPlaceholder"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text);
    return page;
}

// m_pages is indexed directly by the type value, which IsPageType keeps within 5..15, below its
// size of 16. A live index outside 0..kLivePages-1, such as 4, gives null.
QWidget** CGuiCenter::Slot(int type, int liveIndex)
{
    if (!IsPageType(type))
        return nullptr;
    if (type == kLiveView)
        return liveIndex >= 0 && liveIndex < kLivePages ? &m_livePages[liveIndex] : nullptr;
    return &m_pages[type];
}

QWidget* const* CGuiCenter::Slot(int type, int liveIndex) const
{
    // Reuses the non-const overload so that the type-to-cell mapping exists in one place only.
    return const_cast<CGuiCenter*>(this)->Slot(type, liveIndex);
}

QWidget* CGuiCenter::PeekPage(int type, int liveIndex) const
{
    QWidget* const* slot = Slot(type, liveIndex);
    return slot ? *slot : nullptr;
}

void CGuiCenter::AskPagesToSave()
{
    if (!g_program)
        return;
    // Gathers every cell, empty ones included; dynamic_cast of a null pointer yields null, so an
    // empty cell is skipped.
    std::vector<QWidget*> pages(std::begin(g_program->m_livePages), std::end(g_program->m_livePages));
    pages.insert(pages.end(), std::begin(g_program->m_pages), std::end(g_program->m_pages));
    for (QWidget* page : pages)
        if (auto* unsaved = dynamic_cast<UnsavedPage*>(page))
            unsaved->AskToSaveChanges();
}

QWidget* CGuiCenter::GetPage(int type, int liveIndex)
{
    QWidget** slot = Slot(type, liveIndex);
    if (!slot)
        return nullptr;
    // Off the GUI thread the result is null even when the page already exists.
    if (!OnGuiThread()) {
        // The pointers are the GUI thread's: another thread only asks for the page.
        QMetaObject::invokeMethod(
            this, [this, type, liveIndex] { slot_Creat(type, liveIndex); }, Qt::QueuedConnection);
        return nullptr;
    }
    // The factory may return null; the cell then stays empty, and each later call tries again.
    if (!*slot)
        slot_Creat(type, liveIndex);
    if (!*slot)
        qDebug() << "page registry: no page of type" << type << "yet";
    return *slot;
}

void CGuiCenter::slot_Creat(int type, int liveIndex)
{
    QWidget** slot = Slot(type, liveIndex);
    // An existing page is never replaced, so several queued requests for one page create it only
    // once.
    if (slot && !*slot)
        *slot = m_factory(type, liveIndex);
}
