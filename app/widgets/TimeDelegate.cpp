/*
 * A line-edit delegate for seconds. The validator lets typing pass through Intermediate states
 * until the number reaches the minimum, and the commit clamps the text into
 * kMinSeconds..maxSeconds before writing it.
 */
#include "TimeDelegate.h"

#include <QLineEdit>
#include <QValidator>

namespace {
// Whole seconds without a leading zero up to a maximum; a number below the minimum may still grow.
class SecondsValidator : public QValidator {
public:
    SecondsValidator(int minimum, int maximum, QObject* parent)
        : QValidator(parent), m_min(minimum), m_max(maximum)
    {
    }
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Intermediate;
        // A leading zero is refused outright, so "0" and "05" can never be typed.
        if (input.front() == QLatin1Char('0'))
            return Invalid;
        for (const QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        bool ok = false;
        const qlonglong value = input.toLongLong(&ok);
        // toLongLong fails past the qlonglong range, so an overlong digit string is refused rather
        // than overflowing.
        if (!ok || value > m_max)
            return Invalid;
        // E.g. with minimum 5, "3" is Intermediate and may grow to "30"; "50000", above 43200, is
        // Invalid.
        return value < m_min ? Intermediate : Acceptable;
    }

private:
    int m_min, m_max;
};
} // namespace

TimeDelegate::TimeDelegate(QObject* parent) : CellEditorDelegate(parent) {}

QWidget* TimeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    // qMax keeps the validator's range non-empty if maxSeconds was set below 5.
    edit->setValidator(new SecondsValidator(kMinSeconds, qMax(kMinSeconds, maxSeconds), edit));
    return edit;
}

void TimeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.model()->data(index, Qt::EditRole).toString());
}

void TimeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text = static_cast<QLineEdit*>(editor)->text();
    if (text.toInt() < kMinSeconds) // 0 for an empty text
        text = QString::number(kMinSeconds);
    else if (text.toLongLong() > maxSeconds) // a text set from outside the editor's validator
        text = QString::number(maxSeconds);
    model->setData(index, text, Qt::EditRole);
}
