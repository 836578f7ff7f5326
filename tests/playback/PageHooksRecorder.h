#pragma once
// What an offscreen playback page test answers for the page's hooks: every message is kept (and
// answered OK), the file chooser (installed with the hooks) returns chosenFile and keeps what it was
// asked, and what goes to the desktop's handler is kept and opens when desktopOpens. EndPlaybackPage deletes
// the page and the playback singletons it used, hooks and chooser last. GUI thread.
#include <QList>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "CPlayBackWidget.h"
#include "CPlaybackHandle.h"
#include "CPlaybackStore.h"
#include "FileChooser.h"
#include "PlaybackService.h"

struct PageHooksRecorder {
    QStringList messages;
    QString chosenFile;
    QList<FileChooserRequest> asked;
    QList<QUrl> opened;
    bool desktopOpens = true;

    CPlayBackWidget::Hooks Hooks()
    {
        CPlayBackWidget::Hooks hooks;
        hooks.message = [this](const QString& text) {
            messages << text;
            return 1;
        };
        SetFileChooser([this](QWidget*, const FileChooserRequest& request) {
            asked << request;
            return chosenFile;
        });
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
    SetFileChooser({});
    CPlaybackHandle::DestroyInstance();
    PlaybackService::DestroyInstance();
    CPlaybackStore::DestroyInstance();
}
