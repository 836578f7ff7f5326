#pragma once
// The about box: the product name and version in large letters on the dialog base, titled
// "Main.About". The main window runs it modally at 325 x 169. GUI thread only.
#include "CTitleDialog.h"

class CAboutDialog : public CTitleDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
    ~CAboutDialog() override;
};
