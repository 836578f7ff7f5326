#pragma once
// A table item that sorts dotted IPv4 addresses by their numeric value; texts that are no address
// sort before every address. GUI thread only.
#include <QTableWidgetItem>

// The 32-bit value of a dotted address (first group in the top byte), or -1 for an invalid text.
// Digits and "." only (a NUL character ends the text); at most four groups, each 0..255; missing
// groups count as 0 ("10.1" is 10.1.0.0, "" is 0.0.0.0).
qint64 IPv4AddressValue(const QString& text);

class CIPTableWidgetItem : public QTableWidgetItem {
public:
    explicit CIPTableWidgetItem(const QString& text);
    ~CIPTableWidgetItem() override;

    bool operator<(const QTableWidgetItem& other) const override;
};
