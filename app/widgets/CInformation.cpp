#include "CInformation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"

CInformation::CInformation(QWidget* parent) : QDialog(parent)
{
    resize(325, 169);
    setWindowTitle(Translate("MyCtrl.Informasion"));
    auto* icon = new QLabel(this);
    icon->setPixmap(
        QPixmap(CAppContext::GetInstance()->strSkinPath + QStringLiteral("/Common/Warning_tip.png")));
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    auto* ok = new QPushButton(Translate("MyCtrl.OK"), this);
    m_cancel = new QPushButton(Translate("MyCtrl.Cancel"), this);
    m_cancel->hide();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

CInformation::~CInformation() = default;

void CInformation::setText(const QString& text)
{
    m_text->setText(text);
}

void CInformation::showCancel(bool show)
{
    m_cancel->setVisible(show);
}
