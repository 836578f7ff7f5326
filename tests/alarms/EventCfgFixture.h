#pragma once
// The alarm linkage page's tests: an installation tree with a skin and English texts, a data folder
// holding the root group and the devices a test adds (logged in, with channels and alarm inputs), and
// alarmlink.xml as the test writes it (none by default), loaded into a fresh data manager as start-up
// loads it. Helpers read the written alarmlink.xml back and the notices a page shows.
#include <QPushButton>
#include <QtTest>
#include <tinyxml2.h>

#include "CDataManager.h"
#include "CHintDialog.h"
#include "FieldText.h"
#include "LogicTestData.h"
#include "ScratchData.h"
#include "SkinFixture.h"

class EventCfgFixture : public SkinFixture {
public:
    // alarmLinkXml: the file's bytes before the load; a null array writes no file.
    explicit EventCfgFixture(const QByteArray& alarmLinkXml = QByteArray(), int style = 1)
        : SkinFixture(style, true)
    {
        Context()->nUserRight = 0xFFFF; // the Event Config page's user saves the linkage
        CDataManager* mgr = LoadScratchData(Tree(), kRootOnlyDataXml);
        if (!mgr)
            return;
        if (!alarmLinkXml.isNull())
            Tree().Write(QStringLiteral("Organization/alarmlink.xml"), alarmLinkXml);
        loadResult = mgr->LoadAlarmLinks();
    }
    ~EventCfgFixture() { CDataManager::DestroyInstance(); }

    // A logged-in device in the root group with that many video channels and alarm inputs; its id.
    static int AddDevice(const char* name, const char* address, int channels, int alarmInputs)
    {
        CDataManager* mgr = CDataManager::GetInstance();
        DEVICE_INFO d;
        CopyUtf8Field(d.szDevName, name);
        CopyUtf8Field(d.szDevIP, address);
        CopyUtf8Field(d.szUserName, "admin");
        CopyUtf8Field(d.szPassWord, "admin");
        d.dwPort = 8000;
        d.devcFac = 1;
        d.devcType = 4;
        const int id = mgr->AddDevice(d);
        DeviceRef dev(mgr->GetDevice(id));
        if (!dev)
            return -1;
        mgr->Lock();
        dev->nTotalChannel = channels;
        dev->nVideoChannel = channels;
        dev->nAlarmInChannel = alarmInputs;
        dev->lLoginHandle = 100 + id;
        dev->nLoginState = 11;
        mgr->Unlock();
        return id;
    }

    QString AlarmLinkPath() const { return Tree().Path(QStringLiteral("Organization/alarmlink.xml")); }

    QByteArray AlarmLinkBytes() const
    {
        QFile f(AlarmLinkPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The element of an alarm kind (e.g. "MotionDetecet") of the source's AlarmDevice in the written
    // file, or null; doc keeps the parsed file.
    const tinyxml2::XMLElement* WrittenItem(tinyxml2::XMLDocument& doc, int devId, int channel, int kind,
                                            const char* element) const
    {
        const QByteArray bytes = AlarmLinkBytes();
        if (doc.Parse(bytes.constData(), size_t(bytes.size())) != tinyxml2::XML_SUCCESS)
            return nullptr;
        const tinyxml2::XMLElement* root = doc.FirstChildElement("AlarmLink");
        for (const tinyxml2::XMLElement* d = root ? root->FirstChildElement("AlarmDevice") : nullptr; d;
             d = d->NextSiblingElement("AlarmDevice")) {
            if (d->IntAttribute("DevID") == devId && d->IntAttribute("Channel") == channel &&
                d->IntAttribute("ChannelType") == kind)
                return d->FirstChildElement(element);
        }
        return nullptr;
    }

    // The lines of every notice the widget has shown (its CHintDialog children), oldest first.
    static QStringList NoticeLines(const QWidget* owner)
    {
        QStringList lines;
        for (const CHintDialog* hint : owner->findChildren<CHintDialog*>()) {
            // Each line is a button whose text (and tool tip) is the line.
            for (const QPushButton* line : hint->findChildren<QPushButton*>()) {
                if (!line->toolTip().isEmpty())
                    lines << line->text();
            }
        }
        return lines;
    }

    int loadResult = 0;
};
