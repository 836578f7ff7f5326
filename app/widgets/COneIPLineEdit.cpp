/*
 * Sets up the octet field's look and its validator once, in the constructor.
 */
#include "COneIPLineEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

COneIPLineEdit::COneIPLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Three characters hold the widest octet, 255; the validator alone bounds the value.
    setMaxLength(3);
    setMinimumSize(25, 20);
    setStyleSheet(QStringLiteral("QLineEdit{border:none;padding-left:0px;}"));
    // 250-255, 200-249, then 0-199 with the two-digit forms 00-09; 256 and up and 000-009 are refused.
    static const QRegularExpression octet(QStringLiteral("(2[0-5]{2}|2[0-4][0-9]|1?[0-9]{1,2})"));
    setValidator(new QRegularExpressionValidator(octet, this));
}
