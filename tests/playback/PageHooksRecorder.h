#pragma once
// What an offscreen playback page test answers for the page's hooks: every message is kept (and
// answered OK), the open-file dialog returns chosenFile, and what goes to the desktop's handler is kept
// and opens when desktopOpens. EndPlaybackPage deletes the page and the playback singletons it used,
// hooks last. GUI thread.
#include <QList>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "CPlayBackWidget.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "PlaybackService.h"

struct PageHooksRecorder {
    QStringList messages;
    QString chosenFile;
    QList<QUrl> opened;
    bool desktopOpens = true;

    CPlayBackWidget::Hooks Hooks()
    {
        CPlayBackWidget::Hooks hooks;
        hooks.message = [this](const QString& text) {
            messages << text;
            return 1;
        };
        hooks.openFile = [this](const QString&, const QString&) { return chosenFile; };
        hooks.openUrl = [this](const QUrl& url) {
            opened << url;
            return desktopOpens;
        };
        return hooks;
    }
};

inline void EndPlaybackPage(std::unique_ptr<CPlayBackWidget>* page)
{
    CPlaybackHandle::GetInstance()->StopAll();
    page->reset();
    CPlayBackWidget::SetHooks({});
    CPlaybackHandle::DestroyInstance();
    PlaybackService::DestroyInstance();
    CPlaybackStore::DestroyInstance();
}
