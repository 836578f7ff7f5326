// Build-time generator of the skins' pictures: every picture the program loads by name is drawn
// here with a few painter calls, once per skin (dark ResourcesBlank, light ResourcesWhite), so the
// sources stay small and reviewable.
//
// gen_skin_images <output folder>   (writes <output>/ResourcesBlank/... and <output>/ResourcesWhite/...)
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

#include "SkinImages.h"
#include "SkinImagesAlarmEventCfg.h"
#include "SkinImagesAlarmEvents.h"
#include "SkinImagesAlarmPeriods.h"
#include "SkinImagesChrome.h"
#include "SkinImagesDeviceSearch.h"
#include "SkinImagesDevicesPage.h"
#include "SkinImagesEmap.h"
#include "SkinImagesFrameParts.h"
#include "SkinImagesKit1.h"
#include "SkinImagesKit2.h"
#include "SkinImagesLivePtz.h"
#include "SkinImagesLiveView.h"
#include "SkinImagesLiveViews.h"
#include "SkinImagesPanes.h"
#include "SkinImagesPlaybackDownload.h"
#include "SkinImagesPlaybackPage.h"
#include "SkinImagesPlaybackQuery.h"
#include "SkinImagesRecordPlan.h"
#include "SkinImagesSystemConfig.h"
#include "SkinImagesTabWindows.h"
#include "SkinImagesTourTask.h"
#include "SkinImagesUsers.h"
#include "SkinImagesUsers2.h"
#include "SkinImagesUsersPage.h"

namespace {

// ---- glyphs --------------------------------------------------------------------------------

void Recorder(QPainter& p, const QRectF& r, const QColor& c)
{
    // Draws in fixed pixel offsets from the rectangle's corner, sized for the 16×16 tree icons. A
    // body 7 px high starts 5 px down and spans the width less 1 px on each side. Two white dots
    // sit on its middle line (y 8.5), 4 and 7 px from the left. The pen is off, so only the fills
    // show.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(r.left() + 1, r.top() + 5, r.width() - 2, 7), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(r.left() + 4, r.top() + 8.5), 1, 1);
    p.drawEllipse(QPointF(r.left() + 7, r.top() + 8.5), 1, 1);
}

// Fixed offsets for a 16-wide rectangle. The body is 10×7 at (1,4). The lens runs from x 11 to
// right() − 1 (15 at width 16, since QRectF's right() is left plus width). It is 3 px tall at the
// body and 7 px at its far end. A 2×3 stand hangs under the body at x 5 to 7.
void BoxCamera(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(r.left() + 1, r.top() + 4, 10, 7), 1.5, 1.5);
    QPolygonF lens{{r.left() + 11, r.top() + 6},
                   {r.right() - 1, r.top() + 4},
                   {r.right() - 1, r.top() + 11},
                   {r.left() + 11, r.top() + 9}};
    p.drawPolygon(lens);
    p.drawRect(QRectF(r.left() + 5, r.top() + 11, 2, 3));
}

// The chord starts at 180° and spans 180°, in Qt's sixteenths of a degree, which is the lower half
// of an ellipse. Its rectangle starts at top + 1 and is 12 high, so the half runs from y 7 to 13
// under the 2 px bar at y 3 to 5. A white lens dot sits on the centre line at y 9.
void Dome(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(r.left() + 2, r.top() + 3, r.width() - 4, 2));
    p.drawChord(QRectF(r.left() + 3, r.top() + 1, r.width() - 6, 12), 180 * 16, 180 * 16);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(r.center().x(), r.top() + 9), 1.6, 1.6);
}

// A triangle 6 px wide in the bottom-right corner, pointing right. It is drawn after a device
// glyph, so it lies over it.
void PlayBadge(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(
        QPolygonF{{r.right() - 6, r.bottom() - 6}, {r.right(), r.bottom() - 3}, {r.right() - 6, r.bottom()}});
}

// A disc of radius 3 whose box touches the bottom-right corner, drawn over a device glyph.
void MonitorBadge(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(r.right() - 3, r.bottom() - 3), 3, 3);
}

// Scales with the rectangle instead of using fixed offsets. On the 48×48 tip the apex is at (24,
// 3.84), and the base lies at y 44.16 from x 1.92 to 46.08.
void WarningTriangle(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF{{r.center().x(), r.top() + r.height() * 0.08},
                            {r.right() - r.width() * 0.04, r.bottom() - r.height() * 0.08},
                            {r.left() + r.width() * 0.04, r.bottom() - r.height() * 0.08}});
    p.setBrush(Qt::white);
    // The mark's width is 9% of the width (4.32 at 48 px), and its corner radius of half that
    // makes the bar a pill. The bar covers 35% to 65% of the height. The dot, of radius 0.6 w,
    // sits 20% above the bottom (y 38.4 at 48 px).
    const qreal w = r.width() * 0.09;
    p.drawRoundedRect(QRectF(r.center().x() - w / 2, r.top() + r.height() * 0.35, w, r.height() * 0.3), w / 2,
                      w / 2);
    p.drawEllipse(QPointF(r.center().x(), r.bottom() - r.height() * 0.2), w * 0.6, w * 0.6);
}

// ---- the pictures, by file name ------------------------------------------------------------

std::vector<Picture> Pictures()
{
    // Each Draw takes the Theme, so one shape comes out in each skin's colours. Plus is two 2 px
    // strokes inset 6 px from the edges. On the 24×32 tab button the vertical runs from y 6 to 26
    // and the horizontal from x 6 to 18.
    const Draw plus = [](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Stroke(t.foreground, 2));
        p.drawLine(QPointF(r.center().x(), r.top() + 6), QPointF(r.center().x(), r.bottom() - 6));
        p.drawLine(QPointF(r.left() + 6, r.center().y()), QPointF(r.right() - 6, r.center().y()));
    };
    // Three strokes, for i = −1, 0 and 1, lie 5 px apart around the vertical centre, each inset 6
    // px at both ends.
    const Draw list = [](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Stroke(t.foreground, 2));
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(r.left() + 6, r.center().y() + 5 * i),
                       QPointF(r.right() - 6, r.center().y() + 5 * i));
    };
    const Draw close = [](QPainter& p, const QRectF& r, const Theme& t) { Cross(p, r, t.foreground, 8); };
    // One stroke 4 px below the centre, inset 10 px each side. On 30×24 it spans x 10 to 20 at y
    // 16.
    const Draw minimise = [](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Stroke(t.foreground, 1.8));
        p.drawLine(QPointF(r.left() + 10, r.center().y() + 4), QPointF(r.right() - 10, r.center().y() + 4));
    };
    // On 30×24 the outline covers x 10 to 20 and y 7 to 17.
    const Draw maximise = [](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Stroke(t.foreground, 1.6));
        p.drawRect(r.adjusted(10, 7, -10, -7));
    };
    // The front window is the rectangle. The polyline draws only the edges of a window behind it
    // that show above and to the right, offset by 3 px.
    const Draw restore = [](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Stroke(t.foreground, 1.4));
        p.drawRect(r.adjusted(9, 9, -12, -6));
        p.drawPolyline(QPolygonF{{r.left() + 12, r.top() + 9},
                                 {r.left() + 12, r.top() + 6},
                                 {r.right() - 9, r.top() + 6},
                                 {r.right() - 9, r.bottom() - 9},
                                 {r.right() - 12, r.bottom() - 9}});
    };
    // A head of radius 4 at y 8. The chord from 0° to 180° is the top half of a 16×16 circle
    // starting at y 13, so the shoulders fill y 13 to 21.
    const Draw user = [](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.foreground);
        p.drawEllipse(QPointF(r.center().x(), r.top() + 8), 4, 4);
        p.drawChord(QRectF(r.center().x() - 8, r.top() + 13, 16, 16), 0, 180 * 16);
    };
    // Eight teeth at 45° steps, each from radius 5 to 8. Each one is drawn in a frame moved to the
    // centre and rotated. save/restore puts the painter back, so the rotations do not add up.
    const Draw setting = [](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Stroke(t.foreground, 3));
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(r.center());
            p.rotate(45 * i);
            p.drawLine(QPointF(0, 5), QPointF(0, 8));
            p.restore();
        }
        // NoBrush keeps the ring hollow whatever brush the painter carries.
        p.setPen(Stroke(t.foreground, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.center(), 5, 5);
    };
    // The returned Draw ignores the Theme and uses the captured colour, so cpu.png and cpu_red.png
    // look the same in both skins. The pins are three lines each way, at 5, 8 and 11 px from the
    // left and top. The rounded body inset 3 px is drawn over their middles, which leaves stubs at
    // the edges.
    const auto chip = [](QColor colour) {
        return Draw([colour](QPainter& p, const QRectF& r, const Theme&) {
            p.setPen(Stroke(colour, 1));
            for (int i = 0; i < 3; ++i) {
                const qreal o = r.left() + 5 + 3 * i;
                p.drawLine(QPointF(o, r.top() + 1), QPointF(o, r.bottom() - 1));
                p.drawLine(QPointF(r.left() + 1, o), QPointF(r.right() - 1, o));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 1.5, 1.5);
        });
    };
    // The pixel size is half the height, 16 px on the 32-high title. The accent stripe is 4 px
    // wide at x 6, and the text starts 16 px in so it clears it.
    const Draw title = [](QPainter& p, const QRectF& r, const Theme& t) {
        p.fillRect(r, t.background);
        p.fillRect(QRectF(r.left() + 6, r.top() + 8, 4, r.height() - 16), t.accent);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(r.height() * 0.5));
        font.setBold(true);
        p.setFont(font);
        p.setPen(t.foreground);
        p.drawText(r.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Zorvik"));
    };
    // Only the background colour, as an 8×32 filler beside the tab pictures.
    const Draw blank = [](QPainter& p, const QRectF& r, const Theme& t) { p.fillRect(r, t.background); };

    const auto icon = [](std::function<void(QPainter&, const QRectF&, const Theme&)> f) { return Draw(f); };
    // Each "_pass" entry is the same Draw passed through Hovered; close alone also passes true.
    return {
        {"TreeIcon/Group.png", 16, 16,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { Folder(p, r, t.accent); })},
        {"TreeIcon/DVROnline.png", 16, 16,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { Recorder(p, r, t.online); })},
        {"TreeIcon/DVROffline.png", 16, 16,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { Recorder(p, r, t.offline); })},
        {"TreeIcon/CameraOnline.png", 16, 16,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { BoxCamera(p, r, t.online); })},
        {"TreeIcon/CameraMonitor.png", 16, 16, icon([](QPainter& p, const QRectF& r, const Theme& t) {
             // The badge is drawn after the body so it lies on top, in the bottom-right corner.
             BoxCamera(p, r, t.online);
             MonitorBadge(p, r, t.accent);
         })},
        {"TreeIcon/CameraPlayback.png", 16, 16, icon([](QPainter& p, const QRectF& r, const Theme& t) {
             BoxCamera(p, r, t.online);
             PlayBadge(p, r, t.warning);
         })},
        {"TreeIcon/IPCOnline.png", 16, 16,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { Dome(p, r, t.online); })},
        {"TreeIcon/IPCOffline.png", 16, 16,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { Dome(p, r, t.offline); })},
        {"TreeIcon/IPCMonitor.png", 16, 16, icon([](QPainter& p, const QRectF& r, const Theme& t) {
             Dome(p, r, t.online);
             MonitorBadge(p, r, t.accent);
         })},
        {"TreeIcon/IPCPlayback.png", 16, 16, icon([](QPainter& p, const QRectF& r, const Theme& t) {
             Dome(p, r, t.online);
             PlayBadge(p, r, t.warning);
         })},
        {"TreeIcon/AlarmIn.png", 16, 16,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { Bell(p, r, t.warning, false); })},
        {"TreeIcon/AlarmOut.png", 16, 16,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { Bell(p, r, t.danger, true); })},
        {"TabImages/addtab.png", 24, 32, plus},
        {"TabImages/addtab_pass.png", 24, 32, Hovered(plus)},
        {"TabImages/tab_list.png", 24, 32, list},
        {"TabImages/tab_list_pass.png", 24, 32, Hovered(list)},
        {"TabImages/title.png", 240, 32, title},
        {"TabImages/blank.png", 8, 32, blank},
        {"TabImages/close.png", 30, 24, close},
        {"TabImages/close_pass.png", 30, 24, Hovered(close, true)},
        {"TabImages/min.png", 30, 24, minimise},
        {"TabImages/min_pass.png", 30, 24, Hovered(minimise)},
        {"TabImages/max.png", 30, 24, maximise},
        {"TabImages/max_pass.png", 30, 24, Hovered(maximise)},
        {"TabImages/reinstate.png", 30, 24, restore},
        {"TabImages/reinstate_pass.png", 30, 24, Hovered(restore)},
        {"TabImages/user.png", 24, 24, user},
        {"TabImages/user_pass.png", 24, 24, Hovered(user)},
        {"TabImages/setting.png", 24, 24, setting},
        {"TabImages/setting_pass.png", 24, 24, Hovered(setting)},
        {"TabImages/cpu.png", 16, 16, chip(QColor(0x8a, 0x8f, 0x98))},
        {"TabImages/cpu_red.png", 16, 16, chip(QColor(0xe5, 0x48, 0x4d))},
        {"TabImages/alarm_voice_on.png", 20, 20,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { Speaker(p, r, t.foreground, true); })},
        {"TabImages/alarm_voice_off.png", 20, 20,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { Speaker(p, r, t.offline, false); })},
        // A plain badge: the title bar writes the unhandled-alarm count on it ("99+" at most).
        {"TabImages/alarm_warning.png", 28, 20, icon([](QPainter& p, const QRectF& r, const Theme& t) {
             // Inset 1 px at the sides and 2 px at the top and bottom, which leaves a body 16 px
             // high. A corner radius of 8 makes its ends fully round.
             p.setPen(Qt::NoPen);
             p.setBrush(t.danger);
             p.drawRoundedRect(r.adjusted(1, 2, -1, -2), 8, 8);
         })},
        {"Common/Warning_tip.png", 48, 48,
         icon([](QPainter& p, const QRectF& r, const Theme& t) { WarningTriangle(p, r, t.warning); })},
    };
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // fonts for the title picture
    // Exit codes: 2 for a missing argument, 1 for a picture that could not be written, 0 when all
    // were written.
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_skin_images <output folder>\n");
        return 2;
    }
    // Program arguments come in the local 8-bit encoding, hence fromLocal8Bit.
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Each Theme gives a folder name and the colours the Draws read. The two entries give the two
    // skin trees.
    const Theme themes[] = {
        {"ResourcesBlank", QColor("#2b2d31"), QColor("#e6e6e6"), QColor("#454a53"), QColor("#3d8bfd"),
         QColor("#3ecf5a"), QColor("#8a8f98"), QColor("#f0b429"), QColor("#e5484d")},
        {"ResourcesWhite", QColor("#f4f5f7"), QColor("#1f2328"), QColor("#dde1e6"), QColor("#0b66e4"),
         QColor("#1f9d3a"), QColor("#9aa0a6"), QColor("#d99a00"), QColor("#d1242f")},
    };
    // Pictures() gives the base list, and each Append call adds one page's set. The order only
    // decides the order of writing.
    std::vector<Picture> pictures = Pictures();
    AppendKit1Pictures(pictures);
    AppendKit2Pictures(pictures);
    AppendToolPictures(pictures);
    AppendFramePartPictures(pictures);
    AppendChromePictures(pictures);
    AppendTabWindowPictures(pictures);
    AppendUsersPictures(pictures);
    AppendUsers2Pictures(pictures);
    AppendUsersPagePictures(pictures);
    AppendDevicesPagePictures(pictures);
    AppendLiveViewPictures(pictures);
    AppendLiveViewsPictures(pictures);
    AppendLivePtzPictures(pictures);
    AppendDeviceSearchPictures(pictures);
    AppendPlaybackQueryPictures(pictures);
    AppendAlarmPeriodPictures(pictures);
    AppendAlarmEventsPictures(pictures);
    AppendAlarmEventCfgPictures(pictures);
    AppendPlaybackDownloadPictures(pictures);
    AppendPlaybackPagePictures(pictures);
    AppendSystemConfigPictures(pictures);
    AppendTourTaskPictures(pictures);
    AppendRecordPlanPictures(pictures);
    AppendEmapPictures(pictures);
    // Themes are the outer loop, so every picture is written into each skin's folder, for example
    // <out>/ResourcesBlank/TabImages/close.png.
    for (const Theme& theme : themes) {
        for (const Picture& picture : pictures) {
            const QString path =
                out + QLatin1Char('/') + theme.folder + QLatin1Char('/') + QLatin1String(picture.path);
            // The first failure ends the run with 1; files already written stay on disk.
            if (!WritePicture(path, picture.width, picture.height,
                              [&](QPainter& p, const QRectF& r) { picture.draw(p, r, theme); }))
                return 1;
        }
    }
    // Pane pictures are written only after both themes, and from the output folder alone, not per
    // Theme.
    if (!WritePanePictures(out))
        return 1;
    return 0;
}
