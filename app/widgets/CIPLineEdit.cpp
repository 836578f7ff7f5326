#include "CIPLineEdit.h"

#include <QKeyEvent>
#include <QPainter>

#include "CAppContext.h"
#include "COneIPLineEdit.h"

CIPLineEdit::CIPLineEdit(QWidget* parent) : QLineEdit(parent)
{
    for (COneIPLineEdit*& octet : m_octets) {
        octet = new COneIPLineEdit(this);
        octet->installEventFilter(this);
    }
}

bool CIPLineEdit::setOctet(int value, int index)
{
    if (index < 0 || index > 3 || value < 0 || value > 255)
        return false;
    m_octets[index]->setText(QString::number(value));
    return true;
}

qint64 CIPLineEdit::getOctet(int index) const
{
    if (index < 0 || index > 3)
        return -1;
    return m_octets[index]->text().toLongLong(); // 0 when empty or not a number
}

QString CIPLineEdit::getIPText() const
{
    QStringList parts;
    for (const COneIPLineEdit* octet : m_octets)
        parts << octet->text();
    return parts.join(QLatin1Char('.'));
}

bool CIPLineEdit::hasEmptyOctet() const
{
    for (const COneIPLineEdit* octet : m_octets)
        if (octet->text().isEmpty())
            return true;
    return false;
}

bool CIPLineEdit::IsOctetFull(const QString& text)
{
    if (text.size() >= 3)
        return true;
    if (text.size() == 2)
        return text[0] > QLatin1Char('2') || (text[0] == QLatin1Char('2') && text[1] > QLatin1Char('5'));
    return false;
}

void CIPLineEdit::PlaceOctets()
{
    const int cw = (width() - 5) / 4;
    for (int i = 0; i < 4; ++i) {
        m_octets[i]->setFrame(false);
        m_octets[i]->setGeometry(cw * i + i + 1, 1, cw, height() - 2);
    }
}

void CIPLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceOctets(); // placed before the first paint too, so a hidden editor answers for its octets
}

void CIPLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    PlaceOctets();
    const int cw = (width() - 5) / 4;
    // The dots are white on the dark skin; on the light skin white would vanish on the white field,
    // so they take the field's text colour there.
    const QColor dot =
        CAppContext::GetInstance()->nSkinType == 1 ? QColor(Qt::white) : palette().color(QPalette::Text);
    QPainter painter(this);
    painter.setPen(QPen(dot, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int j = 0; j < 3; ++j)
        painter.drawPoint((j + 1) * cw + j + 1, height() / 2 + 4);
}

void CIPLineEdit::focusInEvent(QFocusEvent* event)
{
    // The editor itself takes no input: the focus goes on to the first octet. It sits just before
    // its octets in the tab chain, so a Shift+Tab reaches it only from octet 0: that one leaves the
    // editor backwards instead of returning to octet 0.
    if (event->reason() == Qt::BacktabFocusReason)
        focusNextPrevChild(false);
    else
        m_octets[0]->setFocus(event->reason());
}

namespace {

bool IsDigitKey(const QEvent* event)
{
    const QString typed = static_cast<const QKeyEvent*>(event)->text();
    return typed.size() == 1 && typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9');
}

} // namespace

int CIPLineEdit::OctetIndex(const QObject* object) const
{
    for (int i = 0; i < 4; ++i)
        if (m_octets[i] == object)
            return i;
    return -1;
}

bool CIPLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int index = OctetIndex(watched);
    if (index < 0)
        return QLineEdit::eventFilter(watched, event);
    COneIPLineEdit* octet = m_octets[index];
    switch (event->type()) {
    case QEvent::FocusIn:
        octet->BaseFocusIn(static_cast<QFocusEvent*>(event));
        octet->selectAll();
        return true;
    case QEvent::KeyPress:
        // A digit typed into a lone "0" replaces it; other keys (Tab, arrows, Backspace) keep it.
        if (IsDigitKey(event) && octet->text() == QLatin1String("0"))
            octet->clear();
        break;
    case QEvent::KeyRelease:
        // Only a typed digit moves on: the release of a Tab, arrow or Backspace that lands in a full
        // octet leaves the cursor where the user put it.
        if (index < 3 && IsDigitKey(event) && IsOctetFull(octet->text()))
            m_octets[index + 1]->setFocus(Qt::TabFocusReason);
        break;
    default:
        break;
    }
    return false;
}
