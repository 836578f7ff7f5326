#pragma once
// STAND-IN until the playback module lands: the playback store holds only the stream selection of the
// record-query pane (0 main stream recordings, 1 sub stream), which every playback by time hands to
// the device plug-in. The store's tables of query conditions, results and play records come with the
// playback module.
//
// Threads: GetInstance creates the store on its first call (GUI thread, at start-up); the selection is
// written by the GUI thread and read by the playback module's thread, so it is atomic.
#include <atomic>

class CPlaybackStore {
public:
    static CPlaybackStore* GetInstance();
    static void DestroyInstance();

    int GetStreamSelection() const { return m_streamSelection.load(); }
    void SetStreamSelection(int selection) { m_streamSelection.store(selection); }

private:
    std::atomic<int> m_streamSelection{0};
};
