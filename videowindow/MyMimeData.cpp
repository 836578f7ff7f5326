#include "MyMimeData.h"

#include <QDropEvent>

const char* const MyMimeData::kFormat = "mydata";

MyMimeData::MyMimeData() : m_formatList{QString::fromLatin1(kFormat)} {}

bool MyMimeData::hasFormat(const QString& format) const
{
    return m_formatList.contains(format) || QMimeData::hasFormat(format);
}

const MyMimeData* DragDataOf(const QDropEvent* event)
{
    return qobject_cast<const MyMimeData*>(event->mimeData());
}

QObject* DragSourceOf(const QDropEvent* event)
{
    if (QObject* live = event->source())
        return live;
    const MyMimeData* data = DragDataOf(event);
    return data ? data->GetSource() : nullptr;
}
