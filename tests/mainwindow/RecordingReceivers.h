/*
 * Each receiver override turns its arguments into one space-joined string and passes it, with the
 * receiver's name, to a single recording step. That step notes the calling thread and appends
 * under one mutex. Acks record five numbers: the request's id and sequence, then the answer's id,
 * sequence and result. Notices record only the message id. The device-info results add the login
 * address and the IP or MAC as Latin-1 text. Tests read the log with Calls and empty it with
 * Clear.
 */
#pragma once
// Test fake of the dispatcher's receivers: records which receiver got a call, with which values and
// whether it ran on the GUI thread. Any thread may record; Calls() copies under the lock, element by
// element, so the caller's list never shares its buffer with the one the pump keeps appending to.
#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <mutex>

#include "ILogicReceivers.h"

// One recorded call: the receiver's name, whether it ran on the application object's thread, and
// its values as text.
struct ReceivedCall {
    QString name;
    bool onGui = false;
    QString values; // the values the receiver got, joined by spaces
};

class RecordingReceivers : public ILogicReceivers {
public:
    QList<ReceivedCall> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QList<ReceivedCall> copy;
        copy.reserve(m_calls.size());
        for (const ReceivedCall& call : m_calls)
            copy.append(call);
        return copy;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

    // An ack with request id 5, sequence 7 and answer id 6, sequence 7, result 0 is recorded as "5
    // 7 6 7 0".
    void RealPlayAck(const Inner_Msg_t& q, const Inner_Msg_t& a) override { Add("RealPlayAck", Pair(q, a)); }
    void RealPlayNotify(const Inner_Msg_t& m) override { Add("RealPlayNotify", Id(m)); }
    void ConfigureAck(const Inner_Msg_t& q, const Inner_Msg_t& a) override
    {
        Add("ConfigureAck", Pair(q, a));
    }
    void AddAlarm(const Inner_Msg_t& m) override { Add("AddAlarm", Id(m)); }
    void SaveDevice(int devId) override { Add("SaveDevice", QString::number(devId)); }
    void InsertOperateInfo(const Inner_Msg_t& m) override { Add("InsertOperateInfo", Id(m)); }
    void InsertAlarmInfo(const Inner_Msg_t& m) override { Add("InsertAlarmInfo", Id(m)); }
    void PtzAck(const Inner_Msg_t& q, const Inner_Msg_t& a) override { Add("PtzAck", Pair(q, a)); }
    void CfgGetResult(int seq, int cmd, int ch, int res) override
    {
        Add("CfgGetResult", Ints({seq, cmd, ch, res}));
    }
    void CfgSetResult(int seq, int cmd, int ch, int res) override
    {
        Add("CfgSetResult", Ints({seq, cmd, ch, res}));
    }
    void ChangeDevInfoResult(int result, const LOGININFO& login, const VG_NET_CONFIGURE& net) override
    {
        // The address and the IP are read as zero-terminated Latin-1 text from their fixed
        // buffers.
        Add("ChangeDevInfoResult", Ints({result}) + QLatin1Char(' ') + QString::fromLatin1(login.szAddress) +
                                       QLatin1Char(' ') + QString::fromLatin1(net.szIP));
    }
    void ChangeOverNetDevInfoResult(int result, const LOGININFO& login,
                                    const VG_CONFIG_NET_COMMON& net) override
    {
        Add("ChangeOverNetDevInfoResult", Ints({result}) + QLatin1Char(' ') +
                                              QString::fromLatin1(login.szAddress) + QLatin1Char(' ') +
                                              QString::fromLatin1(net.szMac));
    }
    void PlaybackAck(const Inner_Msg_t& q, const Inner_Msg_t& a) override { Add("PlaybackAck", Pair(q, a)); }
    void PlaybackNotify(const Inner_Msg_t& m) override { Add("PlaybackNotify", Id(m)); }
    void SearchResult(int result, int family, int count) override
    {
        Add("SearchResult", Ints({result, family, count}));
    }
    void ShowTip(const QString& text) override { Add("ShowTip", text); }
    void SetLiveWndMessage(int w, const QString& text) override
    {
        Add("SetLiveWndMessage", Ints({w}) + ' ' + text);
    }
    void SetPlaybackWndMessage(int w, const QString& text) override
    {
        Add("SetPlaybackWndMessage", Ints({w}) + ' ' + text);
    }
    void UpdateDevice(long devId) override { Add("UpdateDevice", QString::number(devId)); }
    void SetVoice(int volume) override { Add("SetVoice", QString::number(volume)); }
    void SetColor(int b, int c, int s, int h) override { Add("SetColor", Ints({b, c, s, h})); }

private:
    // An empty list gives an empty string, and a single value gives no separator.
    static QString Ints(std::initializer_list<int> values)
    {
        QStringList parts;
        for (int v : values)
            parts << QString::number(v);
        return parts.join(QLatin1Char(' '));
    }
    static QString Id(const Inner_Msg_t& m) { return QString::number(m.id); }
    static QString Pair(const Inner_Msg_t& q, const Inner_Msg_t& a)
    {
        return Ints({q.id, q.seq, a.id, a.seq, a.result});
    }
    void Add(const char* name, const QString& values)
    {
        // The thread check needs a QCoreApplication to exist and runs before locking, so only the
        // append happens under the mutex.
        const bool onGui = QThread::currentThread() == QCoreApplication::instance()->thread();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.append({QString::fromLatin1(name), onGui, values});
    }

    // Mutable so that the const Calls can lock it too.
    mutable std::mutex m_mutex;
    QList<ReceivedCall> m_calls;
};
