#pragma once
// The download list's offscreen tests: an installation tree with a skin and the English language, a data
// folder with the root group, devices added with or without a login, a download folder, a fake
// downloader that records the starts and stops the list asks for and gives each start a new number, and
// a writing of complete downloads that waits to be let go.
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDownloadDialog.h"
#include "CPlayWndInfo.h"
#include "DownloadRules.h"
#include "FieldText.h"
#include "LogicTestData.h"
#include "PlayRecords.h"
#include "ScratchData.h"
#include "SkinFixture.h"

// Bound of every wait on the download list's finishing thread: generous for a loaded machine.
constexpr int kFinishWaitMs = 30000;

// The writing of complete downloads (CDownloadDialog::Downloader::finish) held until released, until
// the list stops it or for at most kFinishWaitMs, then the program's own; it notes the thread it ran
// on. It must outlive the dialog that runs it.
class HeldFinish {
public:
    DownloadFinisher::Work Work()
    {
        return [this](const QString& final, const QString& partial, QString* kept, QString* reason,
                      const std::function<bool()>& stopped) {
            onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ++entered;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinishWaitMs);
                // The list's stop is a flag without a wake-up: it is looked at every few milliseconds.
                while (!m_released && !stopped() && std::chrono::steady_clock::now() < until)
                    m_cv.wait_for(lock, std::chrono::milliseconds(5));
            }
            sawStop = stopped();
            return DownloadRules::FinishTarget(final, partial, kept, reason, stopped);
        };
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
    }
    std::atomic<int> entered{0};
    std::atomic<bool> onGuiThread{false};
    std::atomic<bool> sawStop{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
};

class DownloadFixture : public SkinFixture {
public:
    struct Start {
        int number;
        QString path; // what the list asked to be written
        Series_Play_Info_t request;
    };

    explicit DownloadFixture(int style = 1) : SkinFixture(style, true)
    {
        CDataManager* mgr = LoadScratchData(Tree(), kRootOnlyDataXml);
        QVERIFY(mgr);
        Tree().MakeDir(QStringLiteral("downloads"));
        SetFolder(Tree().Path(QStringLiteral("downloads")));
        Context()->nRecordType = 1;
    }
    ~DownloadFixture() { CDataManager::DestroyInstance(); }

    void SetFolder(const QString& folder)
    {
        StorageFolders folders = Context()->GetStorageFolders();
        folders.remoteRecord = folder;
        Context()->SetStorageFolders(folders);
    }

    // A device of family 2 in the root group, logged in when online; its id.
    static int AddDevice(const char* name, bool online = true)
    {
        DEVICE_INFO d;
        CopyUtf8Field(d.szDevName, name);
        CopyUtf8Field(d.szDevIP, "127.0.0.1");
        static int port = 8000;
        d.dwPort = ++port; // one device per address and port
        d.devcFac = 2;
        const int id = CDataManager::GetInstance()->AddDevice(d);
        if (id <= 0)
            qFatal("the scratch data refused device %s", name);
        if (online)
            LogicTestData::SetLoginHandle(id, 100 + id);
        return id;
    }

    // A new item of one record file of the device's channel, starting at hour:00:00 of 7 March 2016.
    static DownloadItem* Item(int devId, int channel, int hour = 8)
    {
        auto* item = new DownloadItem;
        item->nDevId = devId;
        item->nChannel = channel;
        VG_Record_File_Info file{};
        file.nDeviceId = devId;
        file.byChannel = uint8_t(channel);
        file.tStart = uint32_t(QDateTime(QDate(2016, 3, 7), QTime(hour, 0, 0)).toSecsSinceEpoch());
        file.tEnd = file.tStart + 600;
        file.nFileSize = 4096;
        std::strcpy(file.szFileName, "ch01_20160307");
        item->files.push_back(file);
        return item;
    }

    // Plays the device's channel remotely in playback window 0 (or stops it).
    void PlayRemotely(int devId, int channel, bool on)
    {
        auto lock = CAppContext::LockWndStates();
        CPlayWndInfo* wnd = Context()->GetPlaybackWndState(0);
        wnd->nState = on ? 2 : 0;
        wnd->lDevID = on ? devId : 0;
        wnd->nChannel = channel;
    }

    // Wires the fake downloader into a dialog; finish, when given, takes the place of the program's
    // writing of a complete download (on the dialog's finishing thread).
    void Attach(CDownloadDialog* dialog, DownloadFinisher::Work finish = {})
    {
        CDownloadDialog::Downloader d;
        d.start = [this](Series_Play_Info_t* info, const QString& path) {
            info->nPlayNo = ++m_lastNumber;
            starts.push_back({info->nPlayNo, path, *info});
            return true;
        };
        d.stop = [this](int number) {
            stops.push_back(number);
            return true;
        };
        d.finish = std::move(finish);
        dialog->SetDownloader(d);
    }

    // What the device sent for the last start, written where the list asked.
    void WriteLast(const QByteArray& bytes) const
    {
        QFile f(starts.back().path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(bytes);
    }

    std::vector<Start> starts;
    std::vector<int> stops;

private:
    int m_lastNumber = 40;
};
