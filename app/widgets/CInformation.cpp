#include "CInformation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"

CInformation::CInformation(QWidget* parent) : CTitleDialog(parent, true)
{
    // The form: its children sit at fixed places in the central widget.
    QWidget* central = addInnerForm(QSize(311, 131));
    central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_text = new QLabel(central);
    m_text->setObjectName(QStringLiteral("labtext"));
    m_text->setGeometry(60, 20, 231, 81);
    m_text->setMinimumSize(0, 0);
    m_text->setMaximumWidth(300);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setOpenExternalLinks(false);

    m_icon = new QLabel(central);
    m_icon->setObjectName(QStringLiteral("labpix"));
    m_icon->setGeometry(20, 40, 34, 30);
    m_icon->setFixedSize(34, 30);

    auto* row = m_buttonRow = new QWidget(central);
    row->setObjectName(QStringLiteral("layoutWidget"));
    row->setGeometry(0, 100, 311, 25);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setObjectName(QStringLiteral("horizontalLayout"));
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ok = new QPushButton(row);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setFixedSize(75, 23);
    rowLayout->addWidget(m_ok);
    m_cancel = new QPushButton(row);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setMinimumSize(75, 23);
    rowLayout->addWidget(m_cancel);

    setTitle(Translate("MyCtrl.Informasion"));
    m_text->setWordWrap(true);
    setIcon(Icon::Warning);
    m_ok->setText(Translate("MyCtrl.OK"));
    m_cancel->setText(Translate("MyCtrl.Cancel"));
    m_cancel->hide();

    connect(m_ok, &QPushButton::clicked, this, &CInformation::btnOk_click);
    connect(m_cancel, &QPushButton::clicked, this, &CInformation::btnCancel_click);
    resize(325, 169);
}

CInformation::~CInformation() = default;

void CInformation::setText(const QString& text)
{
    m_text->setText(text);
}

void CInformation::showEvent(QShowEvent* event)
{
    // The style sheet's font is in place by now: the label's height for its width is the one painted.
    m_text->ensurePolished();
    const int extra = m_growsToText ? m_text->heightForWidth(m_text->width()) - m_text->height() : 0;
    if (extra > 0) {
        m_text->resize(m_text->width(), m_text->height() + extra);
        m_buttonRow->move(m_buttonRow->x(), m_buttonRow->y() + extra);
        resize(width(), height() + extra);
    }
    CTitleDialog::showEvent(event);
}

void CInformation::showCancel(bool show)
{
    m_cancel->setVisible(show);
}

void CInformation::setIcon(Icon icon)
{
    m_iconKind = icon;
    // A missing picture leaves the label empty.
    const QPixmap picture(CAppContext::GetInstance()->strSkinPath +
                          (icon == Icon::Information ? QStringLiteral("/TabImages/Information.png")
                                                     : QStringLiteral("/Common/Warning_tip.png")));
    m_icon->clear();
    if (!picture.isNull())
        m_icon->setPixmap(picture.scaled(m_icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CInformation::btnOk_click()
{
    accept();
}

void CInformation::btnCancel_click()
{
    reject();
}

void ShowNotice(const QString& text)
{
    auto* notice = new CInformation;
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(true);
    notice->setText(text);
    notice->show();
}
