/*
 * Builds the new-password rows into a caller's layout and ties them to PasswordRules. UpdateMeter
 * stores the grade of the typed password and lights the bars; Check later hands both lines' texts
 * and that stored grade to CheckNewPassword and shows its message. Check does not recompute the
 * grade, so UpdateMeter must have run on the password line's latest text. Editing either line
 * hides both error labels, so a message stays only until the next edit.
 */
#include "NewPasswordFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QValidator>

#include "CInitLanguage.h"
#include "LoginDialogParts.h"
#include "PasswordRules.h"
#include "TextKey.h"

namespace {

// A caption of at least 120 pixels; the row it heads is added by the caller.
QLabel* Caption(QWidget* parent, const char* name, const char* key)
{
    auto* label = new QLabel(Translate(key), parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(120);
    return label;
}

// A row of a caption and a hidden-text password line; returns the line.
QLineEdit* PasswordRow(QWidget* parent, QVBoxLayout* layout, QLabel* caption, const char* name, int minHeight,
                       QValidator* validator)
{
    // Adding the row to layout places both the caption and the line in the parent widget.
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(name));
    line->setEchoMode(QLineEdit::Password);
    line->setMinimumHeight(minHeight);
    // The same validator object is set on both lines, so both accept exactly the same characters.
    line->setValidator(validator);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(line);
    layout->addLayout(row);
    return line;
}

} // namespace

NewPasswordFields::NewPasswordFields(QWidget* parent, QVBoxLayout* layout, int lineMinHeight)
{
    QValidator* validator = NewPasswordValidator(parent);

    passwordLabel = Caption(parent, "labPassword", TEXT_KEY("Login.Password"));
    passwordLine = PasswordRow(parent, layout, passwordLabel, "linePassword", lineMinHeight, validator);

    error1 = ErrorLabel(parent, QStringLiteral("labError1"));
    layout->addWidget(error1);

    auto* strengthRow = new QHBoxLayout;
    strengthLabel = Caption(parent, "labSrtength", TEXT_KEY("Login.Password Strengrh"));
    strengthRow->addWidget(strengthLabel);
    // Spacers go only between the bars, two for three bars; only the first bar gets a minimum
    // height, and all three are capped at 10 pixels.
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

    confirmLabel = Caption(parent, "labConfirm", TEXT_KEY("Login.Comfirm Password"));
    confirmLine = PasswordRow(parent, layout, confirmLabel, "lineConfirm", lineMinHeight, validator);

    error2 = ErrorLabel(parent, QStringLiteral("labError2"));
    layout->addWidget(error2);

    // A message about the lines goes once either is edited; the check runs again on confirming.
    QLabel* const errors[2] = {error1, error2};
    for (QLineEdit* line : {passwordLine, confirmLine}) {
        // textEdited fires for the user's edits, not for setText, so a programmatic change leaves
        // a shown message. The lambda holds copies of the two label pointers, and error1 as
        // context object ends the connection when that label is destroyed.
        QObject::connect(line, &QLineEdit::textEdited, error1, [errors] {
            errors[0]->hide();
            errors[1]->hide();
        });
    }
}

void NewPasswordFields::UpdateMeter(const QString& text)
{
    // Example: "abc123" mixes lower-case letters and digits, grade 2, so LitBars gives 2 and the
    // first two bars turn orange.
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
        // A message for the password line leaves the confirmation label as it was.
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
