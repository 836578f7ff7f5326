// Runtime state of devices and channels, and the device families. Each table has its own lock;
// none of these operations holds two of them at once.
#include <algorithm>
#include <cstring>

#include "CDataManager.h"
#include "CInitLanguage.h"
#include "FieldText.h"

namespace {
// A channel key belongs to a device when its text before the first ':' is the decimal id.
bool KeyOfDevice(const std::string& key, const std::string& devId)
{
    // For id "12", the key "12:0" matches, while "123:0" and "1:0" do not. A key without ':' never
    // matches.
    const size_t colon = key.find(':');
    return colon != std::string::npos && key.compare(0, colon, devId) == 0 && colon == devId.size();
}
} // namespace

// ---- Login states ---------------------------------------------------------------------------------

int CDataManager::GetDeviceLoginState(int devId)
{
    std::lock_guard<std::mutex> lock(m_loginMutex);
    const auto it = m_loginStates.find(devId);
    // Devices never set report 0.
    return it == m_loginStates.end() ? 0 : it->second;
}

void CDataManager::SetDeviceLoginState(int devId, int state)
{
    std::lock_guard<std::mutex> lock(m_loginMutex);
    m_loginStates[devId] = state;
}

void CDataManager::RemoveDeviceLoginState(int devId)
{
    std::lock_guard<std::mutex> lock(m_loginMutex);
    m_loginStates.erase(devId);
}

// ---- Channel states -------------------------------------------------------------------------------

bool CDataManager::GetChannelState(const std::string& key, CHANNEL_STATE* out)
{
    std::lock_guard<std::mutex> lock(m_channelStateMutex);
    const auto it = m_channelStates.find(key);
    if (it == m_channelStates.end())
        return false;
    *out = it->second;
    return true;
}

void CDataManager::SetChannelState(const std::string& key, const CHANNEL_STATE& state)
{
    std::lock_guard<std::mutex> lock(m_channelStateMutex);
    m_channelStates[key] = state;
}

bool CDataManager::ModifyChannelState(const std::string& key, bool create,
                                      const std::function<bool(CHANNEL_STATE&)>& change)
{
    // The callback runs with the channel-state lock held, so it must not call anything that takes
    // m_channelStateMutex again. It works on a copy, which is default-constructed when the key is
    // absent. The copy is written back only if the callback returns true and the entry exists or
    // create is set; otherwise the result is false and the table is unchanged.
    std::lock_guard<std::mutex> lock(m_channelStateMutex);
    const auto it = m_channelStates.find(key);
    CHANNEL_STATE state = it != m_channelStates.end() ? it->second : CHANNEL_STATE();
    if (!change(state) || (it == m_channelStates.end() && !create))
        return false;
    m_channelStates[key] = state;
    return true;
}

void CDataManager::SetDeviceChannelStates(int devId, const CHANNEL_STATE& state)
{
    // The id text is built before the lock is taken, so the locked loop only compares. Only
    // existing channel entries of the device are overwritten; none are created.
    const std::string id = std::to_string(devId);
    std::lock_guard<std::mutex> lock(m_channelStateMutex);
    for (auto& entry : m_channelStates)
        if (KeyOfDevice(entry.first, id))
            entry.second = state;
}

// ---- Local-recording flags ------------------------------------------------------------------------

uint8_t CDataManager::GetChannelRecording(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_recordingMutex);
    const auto it = m_recording.find(key);
    // Channels that were never set read as 0.
    return it == m_recording.end() ? 0 : it->second;
}

int CDataManager::SetChannelRecording(const std::string& key, uint8_t flag)
{
    std::lock_guard<std::mutex> lock(m_recordingMutex);
    m_recording[key] = flag;
    return 0;
}

int CDataManager::GetFirstChannelRecording(uint8_t* flag, std::string* key)
{
    std::lock_guard<std::mutex> lock(m_recordingMutex);
    return StepAfter(m_recording, nullptr, CopyEntryTo(key, flag));
}

int CDataManager::GetNextChannelRecording(const std::string& previousKey, uint8_t* flag, std::string* key)
{
    std::lock_guard<std::mutex> lock(m_recordingMutex);
    // StepAfter finds the entry before it copies, so previousKey may be *key itself.
    return StepAfter(m_recording, &previousKey, CopyEntryTo(key, flag));
}

// ---- Talk-audio abilities -------------------------------------------------------------------------

int CDataManager::SetDeviceTalkAbility(int devId, const TALK_AUDIO_ABILITY& block)
{
    std::lock_guard<std::mutex> lock(m_talkMutex);
    m_talk[devId] = block;
    return 0;
}

int CDataManager::GetDeviceTalkAbility(int devId, TALK_AUDIO_ABILITY* out)
{
    std::lock_guard<std::mutex> lock(m_talkMutex);
    const auto it = m_talk.find(devId);
    if (it == m_talk.end())
        return -1;
    *out = it->second;
    return 0;
}

int CDataManager::GetDeviceTalkFormat(int devId, int format, TALK_AUDIO_FORMAT* out)
{
    std::lock_guard<std::mutex> lock(m_talkMutex);
    const auto it = m_talk.find(devId);
    if (it == m_talk.end())
        return -1;
    const TALK_AUDIO_ABILITY& block = it->second;
    // The count comes from the device: never read past the block's 68 entries.
    const int count = std::clamp(block.nCount, 0, TALK_AUDIO_MAX_FORMATS);
    // A device that reported no formats, or a negative count, has nothing to give, so the result
    // is -1.
    if (count == 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (block.formats[i].nFormat == format) {
            *out = block.formats[i];
            return 0;
        }
    }
    *out = block.formats[0];
    return 0;
}

// ---- Channel names --------------------------------------------------------------------------------

int CDataManager::SetDeviceChannelNames(int devId, const VG_CHANNELNAME_CFG& block)
{
    std::lock_guard<std::mutex> lock(m_channelNameMutex);
    m_channelNames[devId] = block;
    return 0;
}

int CDataManager::GetDeviceChannelNames(int devId, VG_CHANNELNAME_CFG* out)
{
    std::lock_guard<std::mutex> lock(m_channelNameMutex);
    const auto it = m_channelNames.find(devId);
    if (it == m_channelNames.end())
        return -1;
    *out = it->second;
    return 0;
}

QString CDataManager::GetChannelName(int devId, int channelIndex)
{
    QString name;
    // Only indexes 0 to 31 are looked up in the stored names. Other indexes, unknown devices and
    // empty stored names all fall through to the translated default.
    if (channelIndex >= 0 && channelIndex < 32) {
        std::lock_guard<std::mutex> lock(m_channelNameMutex);
        const auto it = m_channelNames.find(devId);
        if (it != m_channelNames.end())
            name = QString::fromStdString(FieldString(it->second.entries[channelIndex].szName));
    }
    if (name.isEmpty())
        name = Translate("Channel") + QString::number(channelIndex + 1);
    return name;
}

// ---- PTZ status -----------------------------------------------------------------------------------

int CDataManager::GetPtzStatus(const std::string& key, PTZ_STATUS* out)
{
    std::lock_guard<std::mutex> lock(m_ptzStatusMutex);
    const auto it = m_ptzStatus.find(key);
    if (it == m_ptzStatus.end())
        return -1;
    *out = it->second;
    return 0;
}

int CDataManager::SetPtzStatus(const std::string& key, const PTZ_STATUS& status)
{
    std::lock_guard<std::mutex> lock(m_ptzStatusMutex);
    m_ptzStatus[key] = status;
    return 0;
}

// ---- Decoder request status -----------------------------------------------------------------------

void CDataManager::SetDecoderStatus(int devId, int status)
{
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    m_decoderStatus[devId] = status;
}

int CDataManager::GetDecoderStatus(int devId)
{
    // The login state is read, and its lock released, before the decoder lock is taken. Any login
    // state other than 2 reports 0, whatever status is stored.
    if (GetDeviceLoginState(devId) != 2)
        return 0;
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    const auto it = m_decoderStatus.find(devId);
    return it == m_decoderStatus.end() ? 0 : it->second;
}

// ---- Device families ------------------------------------------------------------------------------

void CDataManager::SetModelInfo(int fac, const MODEL_INFO& info)
{
    std::lock_guard<std::mutex> lock(m_modelMutex);
    m_models[fac] = info;
}

int CDataManager::GetModelInfo(int fac, MODEL_INFO* out)
{
    std::lock_guard<std::mutex> lock(m_modelMutex);
    const auto it = m_models.find(fac);
    if (it == m_models.end())
        return -1;
    *out = it->second;
    return 0;
}

int CDataManager::GetFirstModelInfo(int* fac, MODEL_INFO* out)
{
    std::lock_guard<std::mutex> lock(m_modelMutex);
    return StepAfter(m_models, nullptr, CopyEntryTo(fac, out));
}

int CDataManager::GetNextModelInfo(int previousFac, int* fac, MODEL_INFO* out)
{
    std::lock_guard<std::mutex> lock(m_modelMutex);
    return StepAfter(m_models, &previousFac, CopyEntryTo(fac, out));
}

// ---- Cleanup --------------------------------------------------------------------------------------

void CDataManager::RemoveDeviceRuntimeState(int devId)
{
    // Drops the login state, talk abilities, channel names and the device's channel states.
    // Recording flags, PTZ status and decoder status are left untouched. Each lock is taken in its
    // own scope and released before the next.
    RemoveDeviceLoginState(devId);
    {
        std::lock_guard<std::mutex> lock(m_talkMutex);
        m_talk.erase(devId);
    }
    {
        std::lock_guard<std::mutex> lock(m_channelNameMutex);
        m_channelNames.erase(devId);
    }
    const std::string id = std::to_string(devId);
    std::lock_guard<std::mutex> lock(m_channelStateMutex);
    // erase returns the following iterator, so the loop only advances by itself when an entry is
    // kept.
    for (auto it = m_channelStates.begin(); it != m_channelStates.end();) {
        if (KeyOfDevice(it->first, id))
            it = m_channelStates.erase(it);
        else
            ++it;
    }
}
