/*
 * Gives the pop-up its window behaviour. closeLive works on the e-map window record picked by
 * m_wndIndex: under the records' lock it copies what the close request needs and resets the
 * record, then it posts the request and drops the last picture. Painting prefers the latest frame
 * and falls back to the message text. Show, hide and resize pass the shown state and the size to
 * the VideoSink base.
 */
#include "CViewDialog.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "LogicRoutes.h"
#include "MsgPayloads.h"
#include "PaneMessage.h"
#include "SkinStyleSheet.h"
#include "TextKey.h"

namespace {
constexpr int kMessageMarginPx = 8; // keeps a wrapped message off the pop-up's edges
}

CViewDialog::CViewDialog(QWidget* parent) : QDialog(parent)
{
    resize(400, 300);
    setWindowTitle(QStringLiteral("CViewDialog"));
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/dialogsheet.qss")));
    // The dialog base's rules are written for this name.
    setObjectName(QStringLiteral("CTitleDialog"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
}

CPlayWndInfo* CViewDialog::record() const
{
    // An index outside 0..kEmapWindows-1 gives no record, so closeLive does nothing before the
    // view sets the index.
    if (m_wndIndex < 0 || m_wndIndex >= CAppContext::kEmapWindows)
        return nullptr;
    return CAppContext::GetInstance()->GetEmapWndState(m_wndIndex);
}

bool CViewDialog::closeLive()
{
    CPlayWndInfo* rec = record();
    if (!rec)
        return false;
    CloseViewRequest close;
    {
        const auto lock = CAppContext::LockWndStates();
        // The copy and the Reset happen under one lock, and the request is posted after the lock
        // is released. A record that is not playing (nState other than 1) posts nothing.
        if (rec->nState != 1)
            return false;
        close.devId = rec->lDevID;
        close.channel = rec->nChannel;
        close.wndCode = m_wndIndex;
        close.wndKind = WND_KIND_EMAP;
        close.pane = rec->pWnd;
        rec->Reset();
    }
    Inner_Msg_t msg = close.Pack();
    PostLogicMsg(&msg);
    ClearFrame();
    update();
    return true;
}

void CViewDialog::slot_Closewindow()
{
    closeLive();
    close();
}

void CViewDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_windowPos = pos();
        m_pressPos = event->globalPosition().toPoint();
        return;
    }
    // Any button other than the left one opens the close menu. exec blocks until the menu is
    // dismissed, and the menu is destroyed on return.
    QMenu menu(this);
    QAction* close = menu.addAction(Translate(TEXT_KEY("Emap.close")));
    connect(close, &QAction::triggered, this, &CViewDialog::slot_Closewindow);
    menu.exec(event->globalPosition().toPoint());
}

void CViewDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        move(m_windowPos + (event->globalPosition().toPoint() - m_pressPos));
}

void CViewDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    QDialog::mouseReleaseEvent(event);
}

void CViewDialog::setMessage(const QString& text)
{
    // Equal text skips the repaint.
    if (text == m_message)
        return;
    m_message = text;
    update();
}

void CViewDialog::paintEvent(QPaintEvent* event)
{
    // A present frame hides any message, so the message shows only while there is no picture.
    const QImage frame = FrameToPaint();
    if (!frame.isNull()) {
        QPainter p(this);
        p.drawImage(rect(), frame);
        return;
    }
    QDialog::paintEvent(event);
    if (m_message.isEmpty())
        return;
    // As a live pane writes its messages.
    QPainter p(this);
    PaintPaneMessage(p, rect().adjusted(kMessageMarginPx, 0, -kMessageMarginPx, 0), Qt::red, m_message);
}

void CViewDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    SetTargetSize(size());
}

void CViewDialog::showEvent(QShowEvent* event)
{
    SetShown(true);
    QDialog::showEvent(event);
}

void CViewDialog::hideEvent(QHideEvent* event)
{
    SetShown(false);
    m_message.clear();
    QDialog::hideEvent(event);
}
