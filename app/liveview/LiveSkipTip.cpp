/*
 * Replaces a live pane's tool tip with a count of its stream's decoder skips. Watch installs the
 * filter on a pane; at each ToolTip event the filter scans the pool's live ports for the channel
 * drawing into that pane and reads its skip count. A count above zero shows the translated text
 * and consumes the event; otherwise the event passes on unchanged.
 */
#include "LiveSkipTip.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "CInitLanguage.h"
#include "DecodeChannelPool.h"
#include "TextKey.h"

namespace {

constexpr const char* kSkipText = TEXT_KEY(
    "LiveView.Skipped ahead %1 time(s) to a recent picture: this computer decodes the video more slowly "
    "than it arrives.");

} // namespace

LiveSkipTip::LiveSkipTip(QObject* parent, DecodeChannelPool* pool) : QObject(parent), m_pool(pool) {}

void LiveSkipTip::Watch(QWidget* pane)
{
    if (pane)
        pane->installEventFilter(this);
}

DecodeChannelPool* LiveSkipTip::Pool() const
{
    return m_pool ? m_pool : DecodeChannelPool::GetInstance();
}

int LiveSkipTip::SkipsOf(DecodeChannelPool* pool, QWidget* pane)
{
    if (!pool || !pane)
        return 0;
    // The first live port whose channel draws into the pane supplies the count.
    for (int port = 0; port < DecodeChannelPool::kLivePorts; ++port) {
        CDecodeChannel* channel = pool->GetChannel(port);
        if (channel && channel->HasWindow(pane))
            return channel->LiveSkips();
    }
    return 0;
}

QString LiveSkipTip::TextFor(QWidget* pane) const
{
    const int skips = SkipsOf(Pool(), pane);
    // %1 takes the count: 3 skips gives "Skipped ahead 3 time(s)…".
    return skips > 0 ? Translate(kSkipText).arg(skips) : QString();
}

bool LiveSkipTip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* pane = static_cast<QWidget*>(watched);
    const QString text = TextFor(pane);
    if (text.isEmpty())
        return QObject::eventFilter(watched, event); // the pane's own tool tip, if any
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, pane);
    // Returning true keeps the pane's own tool tip from replacing this text.
    return true;
}
