#include "CAboutDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "CInitLanguage.h"

CAboutDialog::CAboutDialog(QWidget* parent) : CTitleDialog(parent, true)
{
    auto* inner = new QDialog;
    inner->setWindowTitle(QStringLiteral("Dialog"));
    inner->resize(549, 159);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setObjectName(QStringLiteral("verticalLayout"));
    innerLayout->setSpacing(0);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    auto* central = new QWidget(inner);
    central->setObjectName(QStringLiteral("centralWidget"));
    innerLayout->addWidget(central);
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
    about->setAlignment(Qt::AlignCenter);
    // The product name and version as they stand; not a language key.
    about->setText(QStringLiteral("Zorvik(1.0.2.4)"));
    row->addWidget(about);
    contentLayout()->addWidget(inner);

    setTitle(Translate("Main.About"));
}

CAboutDialog::~CAboutDialog() = default;
