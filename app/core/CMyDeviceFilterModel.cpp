#include "CMyDeviceFilterModel.h"

#include <QRegularExpression>

CMyDeviceFilterModel::CMyDeviceFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

CMyDeviceFilterModel::~CMyDeviceFilterModel() = default;

void CMyDeviceFilterModel::SetTypeFilter(int flags)
{
    QString letters;
    if (flags & 1)
        letters += QLatin1Char('R');
    if (flags & 2)
        letters += QLatin1Char('E');
    if (flags & 4)
        letters += QLatin1Char('D');
    if (flags & 8)
        letters += QLatin1Char('C');
    // An empty class "[]" is no valid pattern; with no type chosen, nothing is shown.
    const QString pattern =
        letters.isEmpty() ? QStringLiteral("(?!)") : QLatin1Char('[') + letters + QLatin1Char(']');
    setFilterRegularExpression(QRegularExpression(pattern));
}
