#pragma once
// The playback page's service object: the typed front of the playback request handle
// (CPlaybackHandle). It takes the playback answers and notifications from the logic routes and emits
// them as signals with typed payloads, which the playback page connects with pointer-to-member
// connects; the answers to 403 and 404 also go back to the handle.
//
// Routes: answers 402 (sig_recordQueried), 403-406 (sig_playControlled); notifications 9
// (sig_playbackEvent) and 15 for playback windows 75..83 (sig_SetWndMessage with the window 0..8).
//
// Threads: Instance, DestroyInstance and construction on the GUI thread, where the object lives; the
// route handlers run on the message-pump thread and only emit, so the page receives every signal
// queued on the GUI thread. SetToolBtnEnable and SetWndTitle from any thread.
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "LogicRoutes.h"
#include "MsgPayloads.h"

class PlaybackService : public QObject {
    Q_OBJECT
public:
    // Where the answers to 403 and 404 go (pump thread). Empty: CPlaybackHandle::GetInstance().
    struct Targets {
        LogicRoutes::AnswerHandler handleAnswer;
    };

    // The program's service on the program's routes, created by the first call on the GUI thread.
    static PlaybackService* Instance();
    static void DestroyInstance();

    explicit PlaybackService(LogicRoutes& routes, Targets targets = Targets(), QObject* parent = nullptr);
    ~PlaybackService() override;

    // The playback page enables (or disables) its window tool bar, with or without the sound buttons.
    void SetToolBtnEnable(bool enable, bool audio);
    // The title of playback window 0..8 (what the window plays: device and channel, or a file's name).
    void SetWndTitle(int wnd, const QString& title);

signals:
    void sig_recordQueried(RecordQueryAnswer answer);
    void sig_playControlled(PlayControlAnswer answer);
    void sig_playbackEvent(PlaybackEventNotice notice);
    // A message in playback window 0..8.
    void sig_SetWndMessage(int wnd, QString text);
    void sig_SetToolBtnEnable(bool enable, bool audio);
    void sig_SetWndTitle(int wnd, QString title);

private:
    Targets m_targets;
    std::vector<LogicRoutes::Route> m_routes;
};
