/*
 * Makes the drag data answer "mydata" besides QMimeData's own formats, and gives a drop's drag
 * data and source, falling back to the source the data recorded.
 */
#include "MyMimeData.h"

#include <QDropEvent>

MyMimeData::MyMimeData() : m_formatList{QStringLiteral("mydata")} {}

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
