/*
 * Builds the about box: one centred 34-point label inside the dialog base's inner form, titled
 * from the language key "Main.About".
 */
#include "CAboutDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "CInitLanguage.h"

CAboutDialog::CAboutDialog(QWidget* parent) : CTitleDialog(parent, true)
{
    // The inner form is 549 x 159; its parent expands with the dialog.
    QWidget* central = addInnerForm(QSize(549, 159));
    central->parentWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    centralLayout->addLayout(row);
    auto* about = new QLabel(central);
    about->setObjectName(QStringLiteral("lababout"));
    QFont font = about->font();
    font.setPointSize(34);
    about->setFont(font);
    // The text is set once here, so it stays as written while the box is open.
    about->setAlignment(Qt::AlignCenter);
    // The product name and version as they stand; not a language key.
    about->setText(QStringLiteral("Zorvik(1.0.2.4)"));
    row->addWidget(about);
    // The title is translated once, when the box is built.
    setTitle(Translate("Main.About"));
}

CAboutDialog::~CAboutDialog() = default;
