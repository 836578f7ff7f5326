#pragma once
// The tool tip of a live pane whose stream the decoder had to skip ahead. A live decoder that falls more
// than PLAYAPI_LIVE_LAG_LIMIT_MS behind the video it has received skips to a recent key frame; the pane
// then shows only part of the pictures and still looks normal. Hovering the pane tells how often its
// stream skipped since it was opened; a pane whose stream never skipped (or that shows none) keeps its
// usual tool tip.
//
// Installed as an event filter on the panes of a live page's video window; GUI thread. The decode
// channel of a pane is looked up in the pool at each tool tip: the pool owns the channels and outlives
// the pages, and a pane's stream may change between two tool tips.
#include <QObject>
#include <QString>

class DecodeChannelPool;
class QWidget;

class LiveSkipTip : public QObject {
public:
    // pool: the program's (DecodeChannelPool::GetInstance, taken at the first tool tip) when null.
    explicit LiveSkipTip(QObject* parent = nullptr, DecodeChannelPool* pool = nullptr);

    // Watches the pane's tool tip events. The pane must outlive the filter or remove it.
    void Watch(QWidget* pane);
    // The text of the pane's tool tip; empty when its live stream never skipped or it shows none.
    QString TextFor(QWidget* pane) const;

    // The skips of the live stream the pane shows (the live port whose channel draws into it); 0 when
    // it shows none.
    static int SkipsOf(DecodeChannelPool* pool, QWidget* pane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DecodeChannelPool* Pool() const;

    DecodeChannelPool* const m_pool;
};
