/*
 * Builds drag data with an empty "mydata" entry and text "0".
 */
#include "MyMimeData.h"

const char* const MyMimeData::kFormat = "mydata";

MyMimeData::MyMimeData()
{
    setData(QString::fromLatin1(kFormat), QByteArray());
    setText(QStringLiteral("0"));
}
