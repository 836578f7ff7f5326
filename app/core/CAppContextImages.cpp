// Skin icons and pictures of the application context.
#include "CAppContext.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "CInitLanguage.h"

namespace {

struct TreeIconRow {
    const char* name;
    int cells[2][2]; // (kind, state) pairs; a kind of -1 ends the list
};

// Node kind and state of the device trees -> icon file of the skin's TreeIcon folder.
const TreeIconRow kTreeIcons[] = {
    {"Group", {{0, 0}, {-1, 0}}},          {"DVROnline", {{1, 0}, {-1, 0}}},
    {"DVROffline", {{1, 1}, {-1, 0}}},     {"CameraMonitor", {{2, 0}, {-1, 0}}},
    {"CameraOnline", {{2, 1}, {-1, 0}}},   {"CameraMonitor", {{2, 2}, {-1, 0}}},
    {"CameraPlayback", {{2, 3}, {-1, 0}}}, {"IPCOnline", {{3, 0}, {-1, 0}}},
    {"IPCOffline", {{3, 1}, {-1, 0}}},     {"IPCMonitor", {{3, 2}, {-1, 0}}},
    {"IPCPlayback", {{3, 3}, {-1, 0}}},    {"AlarmOut", {{4, 1}, {-1, 0}}},
    {"AlarmIn", {{4, 0}, {-1, 0}}},        {"AlarmOut", {{5, 0}, {5, 1}}},
};

// The main window's tab-bar pictures, in the order GetTabImage indexes them.
const char* const kTabImageFiles[CAppContext::kTabImages] = {
    "addtab.png",
    "addtab_pass.png",
    "tab_list.png",
    "tab_list_pass.png",
    "title.png",
    "blank.png",
    "close.png",
    "close_pass.png",
    "min.png",
    "min_pass.png",
    "max.png",
    "max_pass.png",
    "reinstate.png",
    "reinstate_pass.png",
    "user.png",
    "user_pass.png",
    "setting.png",
    "setting_pass.png",
    "cpu.png",
    "cpu_red.png",
    "alarm_voice_on.png",
    "alarm_voice_off.png",
    "alarm_warning.png",
};

// The part of the picture inside rect; an empty pixmap when none of it lies there.
QPixmap CopyInside(const QPixmap& picture, const QRect& rect)
{
    const QRect inside = rect.intersected(picture.rect());
    return inside.isEmpty() ? QPixmap() : picture.copy(inside);
}

} // namespace

void CAppContext::LoadImages()
{
    lstTreeIcon.clear();
    for (auto& row : nTreeIcon)
        for (int& cell : row)
            cell = -1;
    for (const TreeIconRow& row : kTreeIcons) {
        lstTreeIcon.push_back(std::make_unique<QIcon>(GetTreeIconPath(QLatin1String(row.name))));
        const int position = static_cast<int>(lstTreeIcon.size()) - 1;
        for (const auto& cell : row.cells)
            if (cell[0] >= 0)
                nTreeIcon[cell[0]][cell[1]] = position;
    }
    for (int i = 0; i < kTabImages; ++i)
        tabImages[i] = QImage(strSkinPath + QStringLiteral("/TabImages/") + QLatin1String(kTabImageFiles[i]));
}

QIcon* CAppContext::GetTreeIcon(int kind, int state) const
{
    if (kind < 0 || kind >= 7 || state < 0 || state >= 4)
        return nullptr;
    const int position = nTreeIcon[kind][state];
    if (position < 0 || position >= static_cast<int>(lstTreeIcon.size()))
        return nullptr;
    return lstTreeIcon[static_cast<size_t>(position)].get();
}

QString CAppContext::GetTreeIconPath(const QString& name) const
{
    return strSkinPath + QStringLiteral("/TreeIcon/") + name + QStringLiteral(".png");
}

const QImage& CAppContext::GetTabImage(int index) const
{
    static const QImage empty;
    return index >= 0 && index < kTabImages ? tabImages[index] : empty;
}

QPixmap CAppContext::CutPixmapColumn(const QString& path, int count, int index) const
{
    if (path.isEmpty() || count < 1)
        return QPixmap();
    const QPixmap picture(path);
    const int w = picture.width() / count;
    return CopyInside(picture, QRect(w * index, 0, w, picture.height()));
}

QPixmap CAppContext::CutPixmapRow(const QString& path, int count, int index) const
{
    if (path.isEmpty() || count < 1)
        return QPixmap();
    const QPixmap picture(path);
    const int h = picture.height() / count;
    return CopyInside(picture, QRect(0, h * index, picture.width(), h));
}

QPixmap CAppContext::MakeCaptionPixmap(const QString& path, const QString& caption) const
{
    QPixmap picture = QPixmap(path).scaled(100, 64, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    // The first language of the list is Chinese in the shipped sets; ask for its usual UI font and
    // let fontconfig fall back to the nearest CJK font.
    QFont font(CInitLanguage::GetInstance()->GetLanguageIndex() != 0 ? QStringLiteral("Arial")
                                                                     : QStringLiteral("宋体"));
    font.setPointSize(10);
    painter.setFont(font);
    painter.drawText(QRect(0, 44, 100, 20), Qt::AlignCenter, caption);
    return picture;
}
