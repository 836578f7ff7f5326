#include "CPTZwndForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "CPTZButtons.h"

namespace {
constexpr int kSmallButtonPx = 18;
constexpr int kFieldHeightPx = 23;

QPushButton* SmallButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(kSmallButtonPx, kSmallButtonPx);
    button->setFocusPolicy(Qt::NoFocus);
    // The style sheet gives every such button the same frame and its own picture by object name.
    button->setProperty("ptzIcon", true);
    return button;
}

QComboBox* Combo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumHeight(kFieldHeightPx);
    return combo;
}

QLineEdit* Line(QWidget* parent, const char* name)
{
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(name));
    line->setMinimumHeight(kFieldHeightPx);
    return line;
}

QWidget* Row(QWidget* parent, const char* name, QHBoxLayout** layout)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    *layout = new QHBoxLayout(row);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(6);
    return row;
}

QSpacerItem* Stretch()
{
    return new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// A function page: its controls in rows, vertically centred.
QWidget* Page(QStackedWidget* stack, const char* name, QVBoxLayout** layout)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    *layout = new QVBoxLayout(page);
    (*layout)->setContentsMargins(4, 4, 4, 4);
    (*layout)->setSpacing(6);
    stack->addWidget(page);
    return page;
}

QHBoxLayout* PageRow(QVBoxLayout* page)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    page->addLayout(row);
    return row;
}
} // namespace

void CPTZwndClass::setupUi(QWidget* panel)
{
    panel->resize(212, 282);
    auto* outer = new QVBoxLayout(panel);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    framePTZ = new QFrame(panel);
    framePTZ->setObjectName(QStringLiteral("framePTZ"));
    framePTZ->setFrameShape(QFrame::StyledPanel);
    framePTZ->setFrameShadow(QFrame::Raised);
    framePTZ->setFixedWidth(210);
    framePTZ->setMinimumHeight(280);
    framePTZ->setMaximumHeight(10000);
    outer->addWidget(framePTZ);

    // Tight spacing: with the function area shown everything fits the 320 pixels the page gives.
    auto* column = new QVBoxLayout(framePTZ);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(2);

    // The pad, centred, with the mouse-PTZ button in the row's top right corner.
    frame = new QFrame(framePTZ);
    frame->setObjectName(QStringLiteral("frame"));
    auto* padLayout = new QHBoxLayout(frame);
    padLayout->setContentsMargins(0, 0, 0, 0);
    padLayout->setSpacing(0);
    btnptz = new CPTZButtons(frame);
    btnptz->setObjectName(QStringLiteral("btnptz"));
    padLayout->addSpacing(kSmallButtonPx);
    padLayout->addItem(Stretch());
    padLayout->addWidget(btnptz);
    padLayout->addItem(Stretch());
    auto* mouseColumn = new QVBoxLayout;
    mouseColumn->setContentsMargins(0, 0, 0, 0);
    btnMouse = SmallButton(frame, "btnMouse");
    btnMouse->setCheckable(true);
    mouseColumn->addWidget(btnMouse);
    mouseColumn->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    padLayout->addLayout(mouseColumn);
    column->addWidget(frame);

    QHBoxLayout* stepRow = nullptr;
    soundwnd = Row(framePTZ, "soundwnd", &stepRow);
    labStep = new QLabel(soundwnd);
    labStep->setObjectName(QStringLiteral("labStep"));
    labStep->setMinimumWidth(60);
    stepRow->addWidget(labStep);
    StepSlider = new QSlider(Qt::Horizontal, soundwnd);
    StepSlider->setObjectName(QStringLiteral("StepSlider"));
    stepRow->addWidget(StepSlider);
    column->addWidget(soundwnd);

    // The lens buttons: "+" of zoom, focus and iris above their "-".
    QHBoxLayout* addRow = nullptr;
    addwnd = Row(framePTZ, "addwnd", &addRow);
    btnZoomInc = SmallButton(addwnd, "btnZoomInc");
    btnFocusInc = SmallButton(addwnd, "btnFocusInc");
    btnApertureInc = SmallButton(addwnd, "btnApertureInc");
    QHBoxLayout* decRow = nullptr;
    decwnd = Row(framePTZ, "decwnd", &decRow);
    btnZoomDec = SmallButton(decwnd, "btnZoomDec");
    btnFocusDec = SmallButton(decwnd, "btnFocusDec");
    btnApertureDec = SmallButton(decwnd, "btnApertureDec");
    for (auto [row, buttons] : {std::pair{addRow, std::array{btnZoomInc, btnFocusInc, btnApertureInc}},
                                std::pair{decRow, std::array{btnZoomDec, btnFocusDec, btnApertureDec}}}) {
        row->addItem(Stretch());
        for (QPushButton* b : buttons) {
            row->addWidget(b);
            row->addItem(Stretch());
        }
    }
    column->addWidget(addwnd);
    column->addWidget(decwnd);

    QHBoxLayout* moreRow = nullptr;
    btnwnd = Row(framePTZ, "btnwnd", &moreRow);
    btnMoreFunctions = new QPushButton(btnwnd);
    btnMoreFunctions->setObjectName(QStringLiteral("btnMoreFunctions"));
    btnMoreFunctions->setFocusPolicy(Qt::NoFocus);
    btnMoreFunctions->setMinimumHeight(kFieldHeightPx);
    moreRow->addWidget(btnMoreFunctions, 1);
    btnicon = SmallButton(btnwnd, "btnicon");
    moreRow->addWidget(btnicon);
    column->addWidget(btnwnd);

    QHBoxLayout* listRow = nullptr;
    cmbwnd = Row(framePTZ, "cmbwnd", &listRow);
    comFunlist = Combo(cmbwnd, "comFunlist");
    comFunlist->setMinimumWidth(180);
    listRow->addWidget(comFunlist);
    column->addWidget(cmbwnd);

    FunWidget = new QStackedWidget(framePTZ);
    FunWidget->setObjectName(QStringLiteral("FunWidget"));
    FunWidget->setMinimumHeight(60);
    column->addWidget(FunWidget);
    column->addItem(new QSpacerItem(10, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    QVBoxLayout* page = nullptr;
    pagePrewset = Page(FunWidget, "pagePrewset", &page);
    QHBoxLayout* row = PageRow(page);
    comPrewset = Combo(pagePrewset, "comPrewset");
    comPrewset2 = Combo(pagePrewset, "comPrewset2");
    comPrewset2->setFixedWidth(58);
    linePrewset = Line(pagePrewset, "linePrewset");
    row->addWidget(comPrewset, 1);
    row->addWidget(comPrewset2);
    row->addWidget(linePrewset, 1);
    row = PageRow(page);
    btnPrewsetLocate = SmallButton(pagePrewset, "btnPrewsetLocate");
    btnPrewsetSet = SmallButton(pagePrewset, "btnPrewsetSet");
    btnPrewsetBack = SmallButton(pagePrewset, "btnPrewsetBack");
    btnPrewsetSave = SmallButton(pagePrewset, "btnPrewsetSave");
    btnPrewsetDelete = SmallButton(pagePrewset, "btnPrewsetDelete");
    row->addItem(Stretch());
    for (QPushButton* b : {btnPrewsetLocate, btnPrewsetSet, btnPrewsetBack, btnPrewsetSave, btnPrewsetDelete})
        row->addWidget(b);

    pageTour = Page(FunWidget, "pageTour", &page);
    row = PageRow(page);
    comTour = Combo(pageTour, "comTour");
    btnTourstart = SmallButton(pageTour, "btnTourstart");
    btnTourCruise = SmallButton(pageTour, "btnTourCruise");
    row->addWidget(comTour, 1);
    row->addWidget(btnTourstart);
    row->addWidget(btnTourCruise);

    pagePan = Page(FunWidget, "pagePan", &page);
    row = PageRow(page);
    btnPanstart = SmallButton(pagePan, "btnPanstart");
    row->addWidget(btnPanstart);
    row->addItem(Stretch());

    pageScan = Page(FunWidget, "pageScan", &page);
    row = PageRow(page);
    btnScanleft = SmallButton(pageScan, "btnScanleft");
    btnScanright = SmallButton(pageScan, "btnScanright");
    btnScanstart = SmallButton(pageScan, "btnScanstart");
    for (QPushButton* b : {btnScanleft, btnScanright, btnScanstart})
        row->addWidget(b);
    row->addItem(Stretch());

    pagePatten = Page(FunWidget, "pagePatten", &page);
    row = PageRow(page);
    comPatten = Combo(pagePatten, "comPatten");
    btnPattenset = SmallButton(pagePatten, "btnPattenset");
    btnPattenstart = SmallButton(pagePatten, "btnPattenstart");
    row->addWidget(comPatten, 1);
    row->addWidget(btnPattenset);
    row->addWidget(btnPattenstart);

    pageAux = Page(FunWidget, "pageAux", &page);
    row = PageRow(page);
    labAuxOrder = new QLabel(pageAux);
    labAuxOrder->setObjectName(QStringLiteral("labAuxOrder"));
    lineAuxOrder = Line(pageAux, "lineAuxOrder");
    btnOpenAux = SmallButton(pageAux, "btnOpenAux");
    row->addWidget(labAuxOrder);
    row->addWidget(lineAuxOrder, 1);
    row->addWidget(btnOpenAux);

    pageWiper = Page(FunWidget, "pageWiper", &page);
    row = PageRow(page);
    btnWiperstart = SmallButton(pageWiper, "btnWiperstart");
    row->addWidget(btnWiperstart);
    row->addItem(Stretch());

    pageAutoFous = Page(FunWidget, "pageAutoFous", &page);
    row = PageRow(page);
    btnAutoFous = SmallButton(pageAutoFous, "btnAutoFous");
    row->addWidget(btnAutoFous);
    row->addItem(Stretch());
}
