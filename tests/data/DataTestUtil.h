#pragma once
// Helpers of the data tests: a saver pacer stepped by the test, device records, and reading back
// what was written to data.xml.
#include <QFile>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <tinyxml2.h>
#include <vector>

#include "DeviceRecords.h"
#include "XMLDeviceInfo.h"

// The saver waits here between checks until the test lets it run exactly one more check.
class StepPacer : public ISaverPacer {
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
