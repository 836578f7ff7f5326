/*
 * Builds the PTZ panel's widget tree in code: a column of rows inside one fixed-width frame, from
 * the direction pad down to a stack of function pages. Small helpers create each kind of control
 * with its object name, size and focus policy, and Page lays already-made controls out as a new
 * page of the stack. setupUi first creates every control and stores it in the struct's pointer
 * fields, then places it. The function-page controls start as children of the stack and move onto
 * their page once Page adds them to its layout. Every widget ends up owned through the Qt parent
 * chain under panel.
 */
#include "CPTZwndForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "CPTZButtons.h"

namespace {
// Side of every small button, in pixels; setupUi also uses it as the left spacing that balances
// the mouse button on the pad's right.
constexpr int kSmallButtonPx = 18;
// Minimum height shared by combo boxes, line edits and the more-functions button, so fields and
// that button line up at one row height.
constexpr int kFieldHeightPx = 23;

// Makes a text-less, fixed 18 x 18 button that leaves keyboard focus where it was when clicked;
// because the style sheet picks by object name, renaming the object changes the picture it gets.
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

// Only a minimum height is set, so Page can still stretch the combo across its row.
QComboBox* Combo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumHeight(kFieldHeightPx);
    return combo;
}

// Like Combo: only a minimum height, so the line edit can take the free width of its row.
QLineEdit* Line(QWidget* parent, const char* name)
{
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(name));
    line->setMinimumHeight(kFieldHeightPx);
    return line;
}

// The caller stores the returned widget but fills the row through its layout, which is handed back
// through the out-parameter; zero margins keep the row's controls flush with the column.
QWidget* Row(QWidget* parent, const char* name, QHBoxLayout** layout)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    *layout = new QHBoxLayout(row);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(6);
    return row;
}

// A fresh spacer per call is needed because a layout takes ownership of each item added to it, so
// one item cannot sit in two layouts.
QSpacerItem* Stretch()
{
    return new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// A function page of the stack: its rows top to bottom, each row its controls left to right, where
// nullptr stands for a stretch. Combo boxes and line edits take the free width of their row.
using PageRows = std::initializer_list<std::initializer_list<QWidget*>>;
// The page is created without a parent and becomes the stack's child through addWidget, so its
// index is the number of pages added before it. Example: in pagePrewset's second row the leading
// nullptr puts a stretch before the five buttons and pushes them to the right edge.
QWidget* Page(QStackedWidget* stack, const char* name, PageRows rows)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(6);
    for (const auto& controls : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (QWidget* control : controls) {
            if (!control) {
                row->addItem(Stretch());
                continue;
            }
            // Stretch factor 1 for fields and 0 for the rest: on pageAux the label and button keep
            // their size hints and lineAuxOrder takes what is left of the row.
            const bool field = qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control);
            row->addWidget(control, field ? 1 : 0);
        }
        column->addLayout(row);
    }
    stack->addWidget(page);
    return page;
}
} // namespace

// Each call makes a new set of widgets and overwrites the pointer fields, which stay null until it
// has run.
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
    // Fixed width 210 inside the 212-pixel panel; with 8-pixel side margins the rows get 194
    // pixels, enough for the 180-pixel function list.
    framePTZ->setFixedWidth(210);
    framePTZ->setMinimumHeight(280);
    // The large maximum lets the frame grow with a taller panel; the expanding spacer at the end
    // of the column takes that extra height so the rows keep their natural sizes.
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
    // Spacing equal to the mouse column's width on the right keeps the pad centred between its two
    // stretches.
    padLayout->addSpacing(kSmallButtonPx);
    padLayout->addItem(Stretch());
    padLayout->addWidget(btnptz);
    padLayout->addItem(Stretch());
    auto* mouseColumn = new QVBoxLayout;
    mouseColumn->setContentsMargins(0, 0, 0, 0);
    btnMouse = SmallButton(frame, "btnMouse");
    // Checkable, so a click toggles it and it stays down until clicked again.
    btnMouse->setCheckable(true);
    mouseColumn->addWidget(btnMouse);
    // The expanding spacer under the button pushes it to the top of the pad row.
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
    // Both rows are filled the same way, stretch, button, stretch, button, stretch, button,
    // stretch, so with equal button sizes each Inc button sits straight above its Dec button.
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
    // Stretch factor 1 gives the more-functions button all the width the 18-pixel icon button
    // leaves.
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

    // The function pages' controls, made here and placed on their pages below.
    const std::pair<QPushButton * CPTZwndClass::*, const char*> pageButtons[] = {
        {&CPTZwndClass::btnPrewsetLocate, "btnPrewsetLocate"},
        {&CPTZwndClass::btnPrewsetSet, "btnPrewsetSet"},
        {&CPTZwndClass::btnPrewsetBack, "btnPrewsetBack"},
        {&CPTZwndClass::btnPrewsetSave, "btnPrewsetSave"},
        {&CPTZwndClass::btnPrewsetDelete, "btnPrewsetDelete"},
        {&CPTZwndClass::btnTourstart, "btnTourstart"},
        {&CPTZwndClass::btnTourCruise, "btnTourCruise"},
        {&CPTZwndClass::btnPanstart, "btnPanstart"},
        {&CPTZwndClass::btnScanleft, "btnScanleft"},
        {&CPTZwndClass::btnScanright, "btnScanright"},
        {&CPTZwndClass::btnScanstart, "btnScanstart"},
        {&CPTZwndClass::btnPattenset, "btnPattenset"},
        {&CPTZwndClass::btnPattenstart, "btnPattenstart"},
        {&CPTZwndClass::btnOpenAux, "btnOpenAux"},
        {&CPTZwndClass::btnWiperstart, "btnWiperstart"},
        {&CPTZwndClass::btnAutoFous, "btnAutoFous"},
    };
    // Each entry's member pointer is written through this->*, so the field and its object name
    // come from one line of the table.
    for (const auto& [member, name] : pageButtons)
        this->*member = SmallButton(FunWidget, name);
    const std::pair<QComboBox * CPTZwndClass::*, const char*> pageCombos[] = {
        {&CPTZwndClass::comPrewset, "comPrewset"},
        {&CPTZwndClass::comPrewset2, "comPrewset2"},
        {&CPTZwndClass::comTour, "comTour"},
        {&CPTZwndClass::comPatten, "comPatten"},
    };
    for (const auto& [member, name] : pageCombos)
        this->*member = Combo(FunWidget, name);
    // A fixed width keeps the second preset combo narrow even though Page gives every combo a
    // stretch factor of 1.
    comPrewset2->setFixedWidth(58);
    linePrewset = Line(FunWidget, "linePrewset");
    lineAuxOrder = Line(FunWidget, "lineAuxOrder");
    labAuxOrder = new QLabel(FunWidget);
    labAuxOrder->setObjectName(QStringLiteral("labAuxOrder"));

    // In stack order; the list's index is the page's index (the wiper page is taken out later).
    pagePrewset =
        Page(FunWidget, "pagePrewset",
             {{comPrewset, comPrewset2, linePrewset},
              {nullptr, btnPrewsetLocate, btnPrewsetSet, btnPrewsetBack, btnPrewsetSave, btnPrewsetDelete}});
    // Stack indices follow the order of the calls: pagePrewset 0, pageTour 1, pagePan 2, pageScan
    // 3, pagePatten 4, pageAux 5, pageWiper 6, pageAutoFous 7.
    pageTour = Page(FunWidget, "pageTour", {{comTour, btnTourstart, btnTourCruise}});
    // The trailing nullptr puts a stretch after the lone button, which holds it at the row's left
    // edge.
    pagePan = Page(FunWidget, "pagePan", {{btnPanstart, nullptr}});
    pageScan = Page(FunWidget, "pageScan", {{btnScanleft, btnScanright, btnScanstart, nullptr}});
    pagePatten = Page(FunWidget, "pagePatten", {{comPatten, btnPattenset, btnPattenstart}});
    pageAux = Page(FunWidget, "pageAux", {{labAuxOrder, lineAuxOrder, btnOpenAux}});
    pageWiper = Page(FunWidget, "pageWiper", {{btnWiperstart, nullptr}});
    pageAutoFous = Page(FunWidget, "pageAutoFous", {{btnAutoFous, nullptr}});
}
