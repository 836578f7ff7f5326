#pragma once
// One line of text painted centred in the skin's text colour ((220, 220, 220) dark, (33, 33, 33)
// light); the main window uses it. GUI thread only.
#include <QWidget>

class CMyLabel : public QWidget {
    Q_OBJECT
public:
    explicit CMyLabel(QWidget* parent = nullptr);
    ~CMyLabel() override;

    // Stores the text and repaints at once (synchronously).
    void setText(const QString& text);
    QString text() const { return m_text; }
    // The text colour of a skin kind.
    static QColor TextColour(int skinType);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
