/*
 * Builds the pad from nine part buttons, each as large as the pad and stacked at its origin. The
 * pad's style sheet gives each button the whole pad picture, and each button's mask lets only its
 * own piece show and take presses.
 */
#include "CPTZButtons.h"

#include <QRegion>

#include "CAppContext.h"
#include "CPushButton.h"
#include "PtzPadGeometry.h"

CPTZButtons::CPTZButtons(QWidget* parent) : QWidget(parent)
{
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    setStyleSheet(
        QStringLiteral("QToolButton{background-image:url(%1);} QToolButton:hover{background-image:url(%2);}")
            .arg(skin + QStringLiteral("/LiveView/1234567.png"),
                 skin + QStringLiteral("/LiveView/12345678.png")) +
        QStringLiteral("\t\tQToolButton:pressed,QToolButton:checked{background-image:url(%1);}")
            .arg(skin + QStringLiteral("/LiveView/123456789.png")));
    m_padSize = QSize(PtzPad::kSide, PtzPad::kSide);
    setFixedSize(m_padSize);

    // The pointers are listed in PtzPad::Part order, so parts[part] is the member for that part;
    // both loops index by the enum value.
    CPushButton** parts[PtzPad::PartCount] = {&btnUp,       &btnUpRight, &btnRight,  &btnDownRight, &btnDown,
                                              &btnDownLeft, &btnLeft,    &btnUpLeft, &btnCenter};
    for (int part = PtzPad::Up; part < PtzPad::PartCount; ++part) {
        auto* button = new CPushButton(this);
        button->move(0, 0);
        button->setFixedSize(m_padSize);
        button->setMask(QRegion(PtzPad::PartPolygon(static_cast<PtzPad::Part>(part)), Qt::OddEvenFill));
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QToolButton{border: 1px outset rgb(19, 19, 19);}"));
        *parts[part] = button;
    }
    // Codes are set in a second pass over the filled pointers, each from PtzPad::PartCode of its
    // part.
    for (int part = PtzPad::Up; part < PtzPad::PartCount; ++part)
        (*parts[part])->setCode(PtzPad::PartCode(static_cast<PtzPad::Part>(part)));
    btnCenter->setCheckable(true);
}

CPTZButtons::~CPTZButtons() = default;
