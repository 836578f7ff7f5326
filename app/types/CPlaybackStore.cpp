#include "CPlaybackStore.h"

namespace {
CPlaybackStore* g_playbackStore = nullptr;
} // namespace

CPlaybackStore* CPlaybackStore::GetInstance()
{
    if (!g_playbackStore)
        g_playbackStore = new CPlaybackStore;
    return g_playbackStore;
}

void CPlaybackStore::DestroyInstance()
{
    delete g_playbackStore;
    g_playbackStore = nullptr;
}
