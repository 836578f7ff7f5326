/*
 * Builds the framed dialog: the constructor stacks the title bar and a content frame in a
 * zero-margin vertical layout, and subclasses fill the content frame through contentLayout() or
 * addInnerForm(). The mouse handlers move the window while a left press that began in the top band
 * is held. TranslucencyAvailable is asked once per construction and decides both the translucent
 * attribute and the "translucent" property that the style sheet tests.
 */
#include "CTitleDialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "LibrarySettings.h"

CTitleDialog::CTitleDialog(QWidget* parent, bool translucent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CTitleDialog"));
    // The style sheet clears the dialog's own background only where translucency shows.
    const bool seeThrough = translucent && TranslucencyAvailable();
    setProperty("translucent", seeThrough);
    setStyleSheet(LibrarySettings::instance()->styleSheet(QStringLiteral("dialogsheet.qss")));
    // FramelessWindowHint removes the system frame, which is why the dialog draws its own title
    // bar and handles dragging itself.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setAlignment(Qt::AlignTop);
    // With AlignTop and zero spacing, the title bar and the content frame stay at the top and
    // touch.
    m_mainLayout->addWidget(&m_titleBar);
    auto* background = new QFrame(this);
    background->setObjectName(QStringLiteral("background"));
    m_mainLayout->addWidget(background);
    m_contentLayout = new QVBoxLayout(background);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);

    auto* titleLayout = new QHBoxLayout(&m_titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    m_title.setAlignment(Qt::AlignCenter);
    // The fixed 27-pixel height works with the margins (10, 4, 4, 15) set two lines below, which
    // replace the zero margins set above.
    m_titleBar.setFixedHeight(27);
    m_titleBar.setObjectName(QStringLiteral("titlebar"));
    titleLayout->setContentsMargins(10, 4, 4, 15);
    m_closeButton.setFixedSize(18, 18);
    m_closeButton.setObjectName(QStringLiteral("close"));
    titleLayout->addWidget(&m_title);
    m_title.setObjectName(QStringLiteral("labtitle"));
    m_title.setMinimumHeight(23);
    titleLayout->addWidget(&m_closeButton);

    connect(&m_closeButton, &QToolButton::clicked, this, &CTitleDialog::slot_Closewindow);

    m_dragging = false;
    if (seeThrough)
        setAttribute(Qt::WA_TranslucentBackground);
}

CTitleDialog::~CTitleDialog() = default;

QWidget* CTitleDialog::addInnerForm(const QSize& formSize)
{
    // Created without parent; addWidget then reparents it into the content frame, which owns and
    // deletes it.
    auto* inner = new QDialog;
    inner->setWindowTitle(QStringLiteral("Dialog"));
    inner->resize(formSize);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setObjectName(QStringLiteral("verticalLayout"));
    innerLayout->setSpacing(0);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    auto* central = new QWidget(inner);
    central->setObjectName(QStringLiteral("centralWidget"));
    innerLayout->addWidget(central);
    m_contentLayout->addWidget(inner);
    // The form is a dialog of its own, and Escape in one of its widgets reaches it first: it would
    // hide just the form and leave an empty frame. The form stays shown and the whole dialog is
    // rejected instead (a dialog that refuses rejection, like the lock screen, keeps its form).
    connect(inner, &QDialog::rejected, this, [this, inner] {
        inner->show();
        reject();
    });
    return central;
}

void CTitleDialog::setTitle(const QString& text)
{
    m_title.setText(text);
}

void CTitleDialog::setCloseBtnVisible(bool visible)
{
    m_closeButton.setVisible(visible);
}

void CTitleDialog::setTitleAlignLeft()
{
    m_title.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

bool CTitleDialog::TranslucencyAvailable()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    if (!connection)
        return false;
    // only_if_exists is 1, so when no client has interned this name the server returns
    // XCB_ATOM_NONE instead of creating it, and the answer stays false.
    static const char kSelection[] = "_NET_WM_CM_S0";
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(kSelection)), kSelection);
    // A failed request gives a null reply, which counts as no compositor.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, atomCookie, nullptr);
    if (!atom)
        return false;
    bool owned = false;
    if (atom->atom != XCB_ATOM_NONE) {
        // The selection owner is the running compositing manager; XCB_WINDOW_NONE means nobody
        // holds it.
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_WINDOW_NONE;
        // xcb replies are allocated by the library and freed by the caller; free on a null owner
        // does nothing.
        std::free(owner);
    }
    std::free(atom);
    return owned;
}

void CTitleDialog::slot_Closewindow()
{
    close();
}

void CTitleDialog::slot_Close()
{
    close();
}

void CTitleDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // y is in dialog coordinates, so only y 0..49 starts a drag. The positions are recorded for
    // every left press, but moves act only while m_dragging is set.
    if (event->position().y() < kDragBandPx)
        m_dragging = true;
    m_windowPosAtPress = pos();
    m_mousePosAtPress = event->globalPosition().toPoint();
}

void CTitleDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Moves the window by the pointer's travel since the press. Example: window at (100,100),
    // press at global (500,120), pointer now at (530,140) gives (130,120). Global coordinates are
    // used because the window moves under the pointer.
    if (m_dragging)
        move(m_windowPosAtPress + (event->globalPosition().toPoint() - m_mousePosAtPress));
}

void CTitleDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CTitleDialog::closeEvent(QCloseEvent* event)
{
    // Accepting hides the window without reject(), so the result code is unchanged and rejected()
    // is not emitted.
    event->accept();
}
