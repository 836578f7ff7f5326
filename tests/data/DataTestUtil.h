#pragma once
// Helpers of the data tests: a saver pacer stepped by the test, a counting clock pacer and a bounded
// wait for a worker's stop, device records, and reading back what was written to data.xml.
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <tinyxml2.h>
#include <vector>

#include "DeviceRecords.h"
#include "XMLDeviceInfo.h"

// The saver waits here between checks until the test lets it run exactly one more check.
class StepPacer : public IPacer {
public:
    void Wait(int) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_entered;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_permits > 0 || m_woken; });
        if (m_permits > 0)
            --m_permits;
        m_woken = false;
    }
    void Wake() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
        m_cv.notify_all();
    }
    // Returns once the saver has made its first check and waits.
    bool WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_entered > 0; });
    }
    // Lets the saver make one check (and an immediate re-check after a batch write) and returns
    // when it waits again.
    bool Step(int checks = 1)
    {
        for (int i = 0; i < checks; ++i) {
            std::unique_lock<std::mutex> lock(m_mutex);
            const int target = m_entered + 1;
            ++m_permits;
            m_cv.notify_all();
            if (!m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_entered >= target; }))
                return false;
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_entered = 0;
    int m_permits = 0;
    bool m_woken = false;
};

// The clock pacer, counting the worker's sleeps as they begin and end.
class CountingClockPacer : public ClockPacer {
public:
    using ClockPacer::ClockPacer;
    void Wait(int ms) override
    {
        ++begun;
        ClockPacer::Wait(ms);
        ++ended;
    }
    std::atomic<int> begun{0};
    std::atomic<int> ended{0};
};

// Runs stop (which wakes and joins a worker sleeping on pacer) and waits up to ten seconds for it:
// true when it returned in that time. When it did not, the pacer is woken so that the worker ends
// and the test fails instead of hanging.
inline bool StopsInTime(const std::function<void()>& stop, IPacer& pacer)
{
    std::future<void> done = std::async(std::launch::async, stop);
    const bool inTime = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!inTime)
        pacer.Wake();
    done.get();
    return inTime;
}

// A sample data.xml: root 0 with A (5, holding A1 = 6, holding A1a = 8) and B (7), an IP device in
// each (10 to 14), a serial device (15) and a cloud device (16) in the root, and placed channels,
// one of them of a device that does not exist (99).
inline const char kSampleDataXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GlobalID ID="20"/>
<OrgInfo>
    <Org ID="0" OrgID="0" OrgName="Root" OrgType="0">
        <Org ID="5" OrgID="0" OrgName="A" OrgType="1">
            <Org ID="6" OrgID="5" OrgName="A1" OrgType="1">
                <Org ID="8" OrgID="6" OrgName="A1a" OrgType="1"/>
            </Org>
        </Org>
        <Org ID="7" OrgID="0" OrgName="b" OrgType="1"/>
    </Org>
</OrgInfo>
<DeviceInfo>
    <Device ID="10" bIp="0" Adress="10.0.0.1" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="1" DevFac="1" DevType="1" OrgID="0"/>
    <Device ID="11" bIp="0" Adress="10.0.0.2" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="1" DevFac="1" DevType="1" OrgID="5"/>
    <Device ID="12" bIp="0" Adress="10.0.0.3" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="1" DevFac="1" DevType="1" OrgID="6"/>
    <Device ID="13" bIp="0" Adress="10.0.0.4" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="1" DevFac="1" DevType="1" OrgID="7"/>
    <Device ID="14" bIp="0" Adress="10.0.0.5" Port="80" TotalChannel="4" DigitChannel="0" AlarmChannel="1" DevFac="1" DevType="1" OrgID="8"/>
    <Device ID="15" bIp="2" Adress="" MAC="SER-1" Port="0" TotalChannel="4" DigitChannel="0" AlarmChannel="1" DevFac="2" DevType="2" OrgID="0"/>
    <Device ID="16" bIp="3" Adress="cloud-1" Port="0" TotalChannel="4" DigitChannel="0" AlarmChannel="1" DevFac="3" DevType="2" OrgID="0"/>
</DeviceInfo>
<VideoChannelInfo>
    <Video ID="10" ChannelNo="0" OrgID="7"/>
    <Video ID="11" ChannelNo="1" OrgID="7"/>
    <Video ID="99" ChannelNo="1" OrgID="7"/>
    <Video ID="10" ChannelNo="2" OrgID="5"/>
</VideoChannelInfo>
)";

// Starts the store's saver with a pacer the test steps; null when the saver does not come to wait.
inline std::shared_ptr<StepPacer> StartStepped(XMLDeviceInfo* store)
{
    auto pacer = std::make_shared<StepPacer>();
    store->SetPacer(pacer);
    store->StartSaver();
    return pacer->WaitIdle() ? pacer : nullptr;
}

inline DEVICE_INFO MakeDevice(const char* address, int port, int org = 0, int model = CONNECT_IP,
                              const char* mac = "")
{
    DEVICE_INFO d;
    std::strncpy(d.szDevIP, address, sizeof d.szDevIP - 1);
    std::strncpy(d.szMac, mac, sizeof d.szMac - 1);
    std::strcpy(d.szUserName, "admin");
    std::strcpy(d.szPassWord, "secret");
    d.dwPort = port;
    d.nOrgID = org;
    d.Model = model;
    d.devcFac = 1;
    d.devcType = 1;
    d.nTotalChannel = 4;
    return d;
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parsed file; error() tells whether it parsed.
struct ParsedXml {
    tinyxml2::XMLDocument doc;
    explicit ParsedXml(const QString& path)
    {
        const QByteArray bytes = ReadFile(path);
        doc.Parse(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    const tinyxml2::XMLElement* Top(const char* name) const { return doc.FirstChildElement(name); }
    // Every Device element's attribute with that name, in file order.
    std::vector<std::string> DeviceValues(const char* attribute) const
    {
        std::vector<std::string> out;
        const tinyxml2::XMLElement* info = Top("DeviceInfo");
        for (auto* e = info ? info->FirstChildElement("Device") : nullptr; e;
             e = e->NextSiblingElement("Device"))
            out.push_back(e->Attribute(attribute) ? e->Attribute(attribute) : "");
        return out;
    }
};

inline std::vector<std::string> AttributeNames(const tinyxml2::XMLElement* e)
{
    std::vector<std::string> names;
    for (const tinyxml2::XMLAttribute* a = e ? e->FirstAttribute() : nullptr; a; a = a->Next())
        names.push_back(a->Name());
    return names;
}
