#pragma once
// The frame store: for every window that shows a decode channel (DecodeWindowEntry) one CWndInfo with
// the picture size, a copy of the last picture, the window's renderer (QImageRender), the drawing
// rectangle, the zoom rectangle and the play state. Stores are created, started, paused and deleted on
// the GUI thread (the operations below post there when called from another thread); decoded pictures
// are drawn at once on the decoder's thread (InputFrame) when the pane is ready for one. A shown pane
// that has not painted its last picture yet is not: the new picture is kept unconverted (the next one
// replaces it), and the paint that frees the pane hands the store to the WaitingPictureDrawer, which
// draws the kept picture at once, so no picture is converted that is replaced before its paint and a
// pane paints as often as the GUI can. A window paused while a picture waits draws that one at once, so
// its pane holds the newest picture from the pause on; a paused window repaints its last picture every
// 1000 ms on the GUI thread.
//
// Threads: m_mutex guards the store map; it is held only to look a store up, never while a store
// draws. Each CWndInfo's m_mutex guards all of that store's fields and its renderer, so a draw on the
// decoder thread, the repaint timer and the GUI thread's changes never overlap. A store looked up by a
// decoder thread stays alive until that call returns (shared ownership; the last owner deletes it
// on the GUI thread with deleteLater).
#include <QObject>
#include <QPoint>
#include <QRect>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "DecodeWindowEntry.h"
#include "PlayApi.h"
#include "QImageRender.h"
#include "WaitingPictureDrawer.h"

class CWndInfo : public QObject, public std::enable_shared_from_this<CWndInfo> {
    Q_OBJECT
public:
    enum State { Stopped = 0, Playing = 1, Paused = 2 };
    static constexpr int kRepaintMs = 1000;

    // drawer: draws the pictures that waited for the pane; outlives the store. The store is owned by a
    // shared_ptr (the drawer holds it while it draws).
    CWndInfo(DecodeWindowRef entry, WaitingPictureDrawer* drawer);
    ~CWndInfo() override;

    // GUI thread: creates the renderer when there is none, then plays.
    void Start();
    // GUI thread: playing -> paused with the repaint timer (a waiting picture is drawn at once); paused
    // -> playing; stopped: nothing.
    void TogglePause();
    // Any thread: ends the repaint timer (posted to the GUI thread) and stops.
    void Stop();

    // Any thread. 0 when the store takes a picture of that size; a playing store of another size gets a
    // new last-picture buffer first (-1 when it cannot be allocated: the store keeps its size, buffer
    // and picture).
    int CheckFrameSize(int width, int height);
    // Any thread: copies the picture as the last one (when the window keeps it) and draws it. 0 drawn
    // or kept; 1 no renderer yet; -1 dropped (null, or a length other than width x height x 3 / 2 of
    // the store's size).
    int InputFrame(const unsigned char* buffer, int length);
    // The same for a picture given as planes with strides (read during the call only, never kept: a
    // window that keeps its last picture copies it). -1 also for a picture of another size than the
    // store's, a null plane or a stride shorter than its row.
    int InputPlanes(const PlayApi_Planes& picture);

    void SetDrawRect(const QPoint& p1, const QPoint& p2);
    // on: toggles between the whole picture and the rectangle p1-p2 (pane coordinates, mapped through
    // the renderer's drawing area; ignored while that area has no size); off: the whole picture.
    void SetZoomRect(const QPoint& p1, const QPoint& p2, bool on);
    void SetDrawBack(VideoDrawCallback callback, void* user);

    // A thread of the WaitingPictureDrawer: draws the picture that waited for the pane, if one still
    // does.
    void DrawWaiting();

    int State() const;
    QRect ZoomRect() const; // picture pixels; null when not zoomed
    QSize PictureSize() const;
    bool RepaintTimerRunning() const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int InputLocked(const PlayApi_Planes& picture); // under m_mutex; the picture is of the store's size
    // Under m_mutex: draws the picture when the pane is ready for one, else keeps it waiting (copied
    // into m_last unless inLast: it is there already).
    void OfferLocked(const PlayApi_Planes& picture, bool inLast);
    bool KeepLocked(const PlayApi_Planes& picture); // copies it into m_last; false without memory
    int DrawLocked(const PlayApi_Planes& picture);  // under m_mutex
    void StopTimerLocked();                         // GUI thread, under m_mutex
    // GUI thread (the pane's paint): the pane took its picture while another waited.
    void PaneReady();

    const DecodeWindowRef m_entry;
    WaitingPictureDrawer* const m_drawer;
    mutable std::mutex m_mutex; // guards every field below
    int m_width = 352;
    int m_height = 288;
    // The last picture, width x height x 3 / 2 bytes: kept for a paused repaint (a window that keeps
    // its last picture), or waiting for the pane (any window); empty until needed.
    std::vector<unsigned char> m_last;
    bool m_hasLast = false;
    qint64 m_lastTimeMs = 0;
    bool m_waiting = false; // m_last waits to be drawn until the pane is ready
    int m_state = Stopped;
    std::unique_ptr<QImageRender> m_render;
    QRect m_zoom; // picture pixels; null = whole picture
    int m_timerId = 0;
};

class NewPlayer : public QObject {
    Q_OBJECT
public:
    // Build on the GUI thread, after the application object (whose end stops the drawer); stores live
    // in this object's thread.
    NewPlayer();
    ~NewPlayer() override;

    // The program's store, created on the first call (make that call on the GUI thread); never deleted.
    static NewPlayer* GetInstance();

    // Any thread; carried out on the GUI thread (at once when called there).
    void AddWindow(const DecodeWindowRef& entry);    // creates a stopped store when there is none
    void RemoveWindow(const DecodeWindowRef& entry); // deletes the store and its renderer
    void PlayWindow(const DecodeWindowRef& entry);   // starts a store that is not playing
    void PauseWindow(const DecodeWindowRef& entry);  // toggles playing / paused
    void SetDrawBack(const DecodeWindowRef& entry, VideoDrawCallback callback, void* user);

    // Any thread, at once. Missing stores: StopWindow -1, CheckFrameSize 0, InputFrame 1; the others do
    // nothing. A stopped store ignores the drawing rectangle, zoom and draw callback.
    int StopWindow(const DecodeWindowEntry* entry);
    void SetDrawRect(const DecodeWindowEntry* entry, const QPoint& p1, const QPoint& p2);
    void SetZoomRect(const DecodeWindowEntry* entry, const QPoint& p1, const QPoint& p2, bool on);
    int CheckFrameSize(const DecodeWindowEntry* entry, int width, int height);
    int InputFrame(const DecodeWindowEntry* entry, const unsigned char* buffer, int length);
    int InputPlanes(const DecodeWindowEntry* entry, const PlayApi_Planes& picture); // missing store: 1

    // The store of a window; null when it has none.
    std::shared_ptr<CWndInfo> Find(const DecodeWindowEntry* entry) const;

private:
    template <class F> void OnGuiThread(F fn);

    WaitingPictureDrawer m_drawer;
    mutable std::mutex m_mutex; // guards m_stores
    std::map<const DecodeWindowEntry*, std::shared_ptr<CWndInfo>> m_stores;
};
