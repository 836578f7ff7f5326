#include "SkinImagesUsers2.h"

namespace {

// The wizard's step labels are 325 x 41 (step 1) and about 325 x 41 (step 2, starting at x 258), so
// the two overlap by 67 pixels: step 1 ends in an arrow, step 2 begins with the matching notch, and
// what lies left of the notch stays transparent so that step 1's arrow shows through.
constexpr int kStepWidth = 325;
constexpr int kStepHeight = 41;
constexpr qreal kArrow = 22;     // depth of the arrow and of the notch
constexpr qreal kStep2Left = 42; // where step 2's notch begins within its own picture
constexpr qreal kGap = 3;        // the light seam between the two steps

// The current step: the accent blended into the background, so that the skin's text colour reads
// on it in both skins; another step: the hover colour.
QColor StepColour(const Theme& t, bool current)
{
    if (!current)
        return t.hover;
    const QColor a = t.accent, b = t.background;
    return QColor((a.red() * 45 + b.red() * 55) / 100, (a.green() * 45 + b.green() * 55) / 100,
                  (a.blue() * 45 + b.blue() * 55) / 100);
}

Draw Step1(bool current)
{
    return [current](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Qt::NoPen);
        p.setBrush(StepColour(t, current));
        const qreal tip = r.right() - kGap;
        p.drawPolygon(QPolygonF{{r.left(), r.top()},
                                {tip - kArrow, r.top()},
                                {tip, r.center().y()},
                                {tip - kArrow, r.bottom()},
                                {r.left(), r.bottom()}});
    };
}

Draw Step2(bool current)
{
    return [current](QPainter& p, const QRectF& r, const Theme& t) {
        p.setPen(Qt::NoPen);
        p.setBrush(StepColour(t, current));
        const qreal left = r.left() + kStep2Left;
        p.drawPolygon(QPolygonF{{left, r.top()},
                                {r.right(), r.top()},
                                {r.right(), r.bottom()},
                                {left, r.bottom()},
                                {left + kArrow, r.center().y()}});
    };
}

void InformationSign(QPainter& p, const QRectF& r, const Theme& t)
{
    p.setPen(Qt::NoPen);
    p.setBrush(t.accent);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    p.setBrush(Qt::white);
    const qreal cx = r.center().x();
    p.drawEllipse(QPointF(cx, r.top() + r.height() * 0.28), 1.7, 1.7);
    p.drawRoundedRect(QRectF(cx - 1.6, r.top() + r.height() * 0.42, 3.2, r.height() * 0.38), 1.2, 1.2);
}

} // namespace

void AppendUsers2Pictures(std::vector<Picture>& pictures)
{
    pictures.push_back({"Dialog/step1_check.png", kStepWidth, kStepHeight, Step1(true)});
    pictures.push_back({"Dialog/step1_normal.png", kStepWidth, kStepHeight, Step1(false)});
    pictures.push_back({"Dialog/step2_check.png", kStepWidth, kStepHeight, Step2(true)});
    pictures.push_back({"Dialog/step2_normal.png", kStepWidth, kStepHeight, Step2(false)});
    pictures.push_back({"TabImages/Information.png", 23, 23, InformationSign});
}
