#pragma once
// The drag of a picture from the editor's picture list onto a map: the program's drag data with no
// text, carrying the picture's id. The map view looks the picture up in its own document, so a drag
// never hands it an element of another document. GUI thread only.
#include "MyMimeData.h"

class CMapPictureDrag : public MyMimeData {
    Q_OBJECT
public:
    explicit CMapPictureDrag(int pictureId) : m_pictureId(pictureId) {}
    int pictureId() const { return m_pictureId; }

private:
    int m_pictureId;
};
