#pragma once
// An IPv4 address field: four COneIPLineEdit octet fields drawn inside one line-edit frame with a
// dot between neighbours. The cursor moves to the next octet as soon as an octet cannot take
// another digit; an octet that gets the focus has its text selected. The base line edit's own text
// stays empty: it is only the frame and background. GUI thread only.
#include <QLineEdit>

class COneIPLineEdit;

class CIPLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CIPLineEdit(QWidget* parent = nullptr);

    // Writes value in decimal into octet index (0 = leftmost). False, nothing changed, for an index
    // outside 0..3 or a value outside 0..255.
    bool setOctet(int value, int index);
    // The octet's text as a number (0 when empty or not a number); -1 for an index outside 0..3.
    qint64 getOctet(int index) const;
    // The four texts joined by "."; an empty octet gives an empty part ("192.168..1").
    QString getIPText() const;
    bool hasEmptyOctet() const;

    // Whether an octet holding text can take no further digit (so the cursor moves on): three
    // characters, or two that no digit can extend to a value of 255 or less.
    static bool IsOctetFull(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int OctetIndex(const QObject* object) const;
    // Octet i at x = cw * i + i + 1, y = 1, cw x (height - 2), cw = (width - 5) / 4, frames off.
    void PlaceOctets();

    COneIPLineEdit* m_octets[4] = {};
};
