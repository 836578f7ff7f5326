#pragma once
// What the skin-picture generator and its per-slice picture sets share: the colours of a skin, a
// picture as a file name, a size and a drawing function, and the writer of one picture file.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>
#include <cstdio>
#include <functional>

struct Theme {
    QString folder;
    QColor background, foreground, hover, accent, online, offline, warning, danger;
};

using Draw = std::function<void(QPainter&, const QRectF&, const Theme&)>;

struct Picture {
    const char* path;
    int width, height;
    Draw draw;
};

inline QPen Stroke(const QColor& c, qreal w = 1.6)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws the picture on a transparent canvas and writes <out>/<skin folder>/<path>; false (and a
// message) when the file cannot be written.
inline bool SavePicture(const QString& out, const Theme& theme, const Picture& picture)
{
    const QString path =
        out + QLatin1Char('/') + theme.folder + QLatin1Char('/') + QLatin1String(picture.path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    picture.draw(painter, QRectF(0, 0, picture.width, picture.height), theme);
    painter.end();
    if (!image.save(path)) {
        std::fprintf(stderr, "gen_skin_images: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
