#include "NewPasswordFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QValidator>

#include "CInitLanguage.h"
#include "PasswordRules.h"

namespace {

QLabel* ErrorLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color:red;"));
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    label->hide();
    return label;
}

QLineEdit* PasswordLine(QWidget* parent, const char* name, int minHeight, QValidator* validator)
{
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(name));
    line->setEchoMode(QLineEdit::Password);
    line->setMinimumHeight(minHeight);
    line->setValidator(validator);
    return line;
}

} // namespace

NewPasswordFields::NewPasswordFields(QWidget* parent, QVBoxLayout* layout, int lineMinHeight)
{
    QValidator* validator = NewPasswordValidator(parent);

    auto* passwordRow = new QHBoxLayout;
    passwordLabel = new QLabel(Translate("Login.Password"), parent);
    passwordLabel->setObjectName(QStringLiteral("labPassword"));
    passwordLabel->setMinimumWidth(120);
    passwordLine = PasswordLine(parent, "linePassword", lineMinHeight, validator);
    passwordRow->addWidget(passwordLabel);
    passwordRow->addWidget(passwordLine);
    layout->addLayout(passwordRow);

    error1 = ErrorLabel(parent, "labError1");
    layout->addWidget(error1);

    auto* strengthRow = new QHBoxLayout;
    strengthLabel = new QLabel(Translate("Login.Password Strengrh"), parent);
    strengthLabel->setObjectName(QStringLiteral("labSrtength"));
    strengthLabel->setMinimumWidth(120);
    strengthRow->addWidget(strengthLabel);
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            strengthRow->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        bars[i] = new QLabel(parent);
        bars[i]->setObjectName(QStringLiteral("labGrade%1").arg(i + 1));
        bars[i]->setMinimumWidth(50);
        bars[i]->setMaximumHeight(10);
        if (i == 0)
            bars[i]->setMinimumHeight(10);
        bars[i]->setStyleSheet(QLatin1String(kBarDarkStyle));
        strengthRow->addWidget(bars[i]);
    }
    layout->addLayout(strengthRow);

    auto* confirmRow = new QHBoxLayout;
    confirmLabel = new QLabel(Translate("Login.Comfirm Password"), parent);
    confirmLabel->setObjectName(QStringLiteral("labConfirm"));
    confirmLabel->setMinimumWidth(120);
    confirmLine = PasswordLine(parent, "lineConfirm", lineMinHeight, validator);
    confirmRow->addWidget(confirmLabel);
    confirmRow->addWidget(confirmLine);
    layout->addLayout(confirmRow);

    error2 = ErrorLabel(parent, "labError2");
    layout->addWidget(error2);
}

void NewPasswordFields::UpdateMeter(const QString& text)
{
    m_grade = PasswordGrade(text);
    const int lit = LitBars(m_grade);
    for (int i = 0; i < 3; ++i)
        bars[i]->setStyleSheet(QLatin1String(i < lit ? kBarOrangeStyle : kBarDarkStyle));
}

bool NewPasswordFields::Check()
{
    const PasswordCheck check = CheckNewPassword(passwordLine->text(), confirmLine->text(), m_grade);
    switch (check.label) {
    case PasswordErrorLabel::None:
        return true;
    case PasswordErrorLabel::Password:
        error1->setText(Translate(check.messageKey));
        error1->show();
        break;
    case PasswordErrorLabel::Confirm:
        ShowConfirmError(Translate(check.messageKey));
        break;
    }
    return false;
}

void NewPasswordFields::ShowConfirmError(const QString& text)
{
    error1->hide();
    error2->setText(text);
    error2->show();
}

QString NewPasswordFields::Password() const
{
    return passwordLine->text();
}
