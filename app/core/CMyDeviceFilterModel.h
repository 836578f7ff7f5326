#pragma once
#include <QSortFilterProxyModel>

// A proxy model that keeps the rows whose column-0 text contains any of the type letters chosen by
// SetTypeFilter (bit 1 "R", 2 "E", 4 "D", 8 "C"; case-sensitive). With no bit set no row passes.
// GUI thread, like its source model.
class CMyDeviceFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CMyDeviceFilterModel(QObject* parent = nullptr);
    ~CMyDeviceFilterModel() override;

    void SetTypeFilter(int flags);
};
