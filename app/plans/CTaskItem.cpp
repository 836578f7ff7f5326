/*
 * A tile for one tour task: it shows the task's name and a picture chosen by its window count, and
 * lets the name be edited in place. Edit and delete presses and picture double-clicks leave as
 * signals; a finished name edit fits the name into the task and emits sig_save. Tiles can be
 * dragged onto one another: the drag carries kDragText, and a drop from another tile emits
 * sig_swap with both tiles' addresses.
 */
#include "CTaskItem.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CDoubleButton.h"
#include "CDoubleLabel.h"
#include "TourTaskRules.h"
#include "XMLTourRecords.h"

namespace {

// A drag counts only if its source is a CTaskItem in this process and its text is kDragText; drags
// from other programs have no source and are refused.
bool FromTile(const QMimeData* data, QObject* source)
{
    return data && qobject_cast<CTaskItem*>(source) && data->text() == QLatin1String(CTaskItem::kDragText);
}

} // namespace

CTaskItem::CTaskItem(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("CTaskItem"));
    resize(192, 121);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_border = new QFrame(this);
    m_border->setObjectName(QStringLiteral("border"));
    outer->addWidget(m_border);
    auto* inner = new QVBoxLayout(m_border);
    inner->setContentsMargins(3, 3, 3, 3);
    inner->setSpacing(3);
    m_picture = new CDoubleButton(m_border);
    m_picture->setObjectName(QStringLiteral("pushButton"));
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    inner->addWidget(m_picture, 1);

    auto* bar = new QWidget(m_border);
    bar->setObjectName(QStringLiteral("widget"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(3);
    m_label = new CDoubleLabel(bar);
    m_label->setObjectName(QStringLiteral("label"));
    m_lineEdit = new QLineEdit(bar);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_lineEdit->hide();
    m_btnEdit = new QPushButton(bar);
    m_btnEdit->setObjectName(QStringLiteral("btnEdit"));
    m_btnEdit->setFixedSize(21, 17);
    m_btnDelete = new QPushButton(bar);
    m_btnDelete->setObjectName(QStringLiteral("btndelete"));
    m_btnDelete->setFixedSize(18, 18);
    barLayout->addWidget(m_label, 1);
    barLayout->addWidget(m_lineEdit, 1);
    barLayout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    barLayout->addWidget(m_btnEdit);
    barLayout->addWidget(m_btnDelete);
    inner->addWidget(bar);

    const QString folder = CAppContext::GetInstance()->strSkinPath + QStringLiteral("/TourTask/");
    // One picture per known split, named by its window count; any other count gets an empty path
    // from value(), so the border image has no file.
    for (int windows : {1, 4, 6, 8, 9, 16, 25, 36, 64})
        m_pictures.insert(windows, folder + QString::number(windows) + QStringLiteral(".png"));

    connect(m_label, &CDoubleLabel::sig_openedit, this, &CTaskItem::slot_OpenEdit);
    connect(m_lineEdit, &QLineEdit::editingFinished, this, &CTaskItem::slot_CloseEdit);
    connect(m_picture, &CDoubleButton::doubleclick, this, &CTaskItem::sig_btnEditclick);
    connect(m_btnEdit, &QPushButton::clicked, this, &CTaskItem::sig_btnEditclick);
    connect(m_btnDelete, &QPushButton::clicked, this, &CTaskItem::sig_btnDeleteclick);
}

CTaskItem::~CTaskItem() = default;

// The tile keeps the pointer and the caller keeps the task; a null task is stored but leaves the
// tile as it is.
void CTaskItem::SetTask(XMLTask* task)
{
    m_task = task;
    Refresh();
}

void CTaskItem::Refresh()
{
    if (!m_task)
        return;
    m_label->setText(TourTaskRules::NameText(m_task->strName));
    const QString path = m_pictures.value(m_task->nWindows);
    m_picture->setStyleSheet(QStringLiteral("border-image: url(") + path + QStringLiteral(")"));
}

// The editor starts from the label text and takes the label's place with focus.
void CTaskItem::slot_OpenEdit()
{
    m_lineEdit->setText(m_label->text());
    m_label->hide();
    m_lineEdit->show();
    m_lineEdit->setFocus();
}

void CTaskItem::slot_CloseEdit()
{
    // editingFinished comes for Return and again for the loss of focus that hiding causes.
    if (m_lineEdit->isHidden())
        return;
    // The name is fitted through FitName and the label shows the stored name, so it shows what the
    // record holds; with no task the raw text is shown.
    if (m_task) {
        m_task->strName = TourTaskRules::FitName(m_lineEdit->text());
        m_label->setText(TourTaskRules::NameText(m_task->strName));
    } else {
        m_label->setText(m_lineEdit->text());
    }
    m_lineEdit->hide();
    m_label->show();
    emit sig_save();
}

// The drag start is recorded only when the left button alone is down.
void CTaskItem::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->buttons() == Qt::LeftButton)
        m_dragStart = event->position().toPoint();
}

// A drag starts once the pointer, with the left button held, has moved at least the platform's
// drag distance, measured as Manhattan length, from the recorded press point.
void CTaskItem::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance())
        StartDrag();
    QWidget::mouseMoveEvent(event);
}

// The drag owns the mime data and shows a snapshot of the tile; exec blocks until the drop or
// cancel.
void CTaskItem::StartDrag()
{
    auto* data = new QMimeData;
    data->setText(QLatin1String(kDragText));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->exec(Qt::MoveAction);
}

// Entering uses the same test as moving, so anything other than a tile drag is refused from the
// start.
void CTaskItem::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void CTaskItem::dragMoveEvent(QDragMoveEvent* event)
{
    if (FromTile(event->mimeData(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// A tile dropped on itself is accepted, but nothing is emitted.
void CTaskItem::dropEvent(QDropEvent* event)
{
    if (!FromTile(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    auto* source = qobject_cast<CTaskItem*>(event->source());
    if (source != this)
        emit sig_swap(reinterpret_cast<long long>(source), reinterpret_cast<long long>(this));
}
