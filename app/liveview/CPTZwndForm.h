#pragma once
// The PTZ panel's designer form (212 x 282): one raised frame holding, top to bottom, the mouse-PTZ
// button, the direction pad, the speed slider, the two rows of lens buttons, the "more functions"
// row, the function list and the stack of function pages. Every small button is 18 x 18 without text:
// its picture comes from the page's style sheet (liveviewsheet.qss), by object name. GUI thread.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

class CPTZButtons;

struct CPTZwndClass {
    QFrame* framePTZ = nullptr;
    QPushButton* btnMouse = nullptr;
    QFrame* frame = nullptr;
    CPTZButtons* btnptz = nullptr;
    QWidget* soundwnd = nullptr;
    QLabel* labStep = nullptr;
    QSlider* StepSlider = nullptr;
    QWidget* addwnd = nullptr;
    QPushButton* btnZoomInc = nullptr;
    QPushButton* btnFocusInc = nullptr;
    QPushButton* btnApertureInc = nullptr;
    QWidget* decwnd = nullptr;
    QPushButton* btnZoomDec = nullptr;
    QPushButton* btnFocusDec = nullptr;
    QPushButton* btnApertureDec = nullptr;
    QWidget* btnwnd = nullptr;
    QPushButton* btnMoreFunctions = nullptr;
    QPushButton* btnicon = nullptr;
    QWidget* cmbwnd = nullptr;
    QComboBox* comFunlist = nullptr;
    QStackedWidget* FunWidget = nullptr;

    QWidget* pagePrewset = nullptr;
    QComboBox* comPrewset = nullptr;
    QComboBox* comPrewset2 = nullptr;
    QLineEdit* linePrewset = nullptr;
    QPushButton* btnPrewsetLocate = nullptr;
    QPushButton* btnPrewsetSet = nullptr;
    QPushButton* btnPrewsetBack = nullptr;
    QPushButton* btnPrewsetSave = nullptr;
    QPushButton* btnPrewsetDelete = nullptr;

    QWidget* pageTour = nullptr;
    QComboBox* comTour = nullptr;
    QPushButton* btnTourstart = nullptr;
    QPushButton* btnTourCruise = nullptr;

    QWidget* pagePan = nullptr;
    QPushButton* btnPanstart = nullptr;

    QWidget* pageScan = nullptr;
    QPushButton* btnScanleft = nullptr;
    QPushButton* btnScanright = nullptr;
    QPushButton* btnScanstart = nullptr;

    QWidget* pagePatten = nullptr;
    QComboBox* comPatten = nullptr;
    QPushButton* btnPattenset = nullptr;
    QPushButton* btnPattenstart = nullptr;

    QWidget* pageAux = nullptr;
    QLabel* labAuxOrder = nullptr;
    QLineEdit* lineAuxOrder = nullptr;
    QPushButton* btnOpenAux = nullptr;

    QWidget* pageWiper = nullptr;
    QPushButton* btnWiperstart = nullptr;

    QWidget* pageAutoFous = nullptr;
    QPushButton* btnAutoFous = nullptr;

    // Builds the form into panel (which gets a vertical layout without spacing or margins).
    void setupUi(QWidget* panel);
};
