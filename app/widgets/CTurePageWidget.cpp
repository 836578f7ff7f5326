/*
 * Builds the bar's captions, navigation buttons and jump field in one row and wires each button to
 * a slot. Each slot asks TablePaging for a scroll-bar target and moves the table's vertical scroll
 * bar there, then rewrites the "current/count" label. Page figures are never cached: figures()
 * reads them fresh from the table on every call. Once setTableView has connected the table, the
 * label also follows every scroll through slot_valueChanged.
 */
#include "CTurePageWidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableView>

#include "CInformation.h"
#include "CInitLanguage.h"

namespace {

// The navigation buttons carry no text; a fixed 12 x 12 size and an object name are all that set
// them apart.
QPushButton* NavigationButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(12, 12);
    return button;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

CTurePageWidget::CTurePageWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTurePageWidget"));
    setWindowTitle(QStringLiteral("CTurePageWidget"));
    resize(674, 46);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_pageShow = Label(this, "labPageshow", Translate("MyCtrl.Every page shows:"));
    m_pageShow->setMinimumSize(0, 23);
    m_rowCount = Label(this, "labPageRowCount", QStringLiteral("1"));
    m_first = NavigationButton(this, "btnFirst");
    m_previous = NavigationButton(this, "btnPre");
    m_page = Label(this, "labPage", QStringLiteral("1/1"));
    m_next = NavigationButton(this, "btnNext");
    m_last = NavigationButton(this, "btnLast");
    m_jumpCaption = Label(this, "labJump", Translate("MyCtrl.Jump to"));
    m_jumpField = new QLineEdit(this);
    m_jumpField->setObjectName(QStringLiteral("lineEdit"));
    m_jumpField->setFixedSize(50, 23);
    m_pageCaption = Label(this, "labpageto", Translate("MyCtrl.Page"));
    m_jump = new QPushButton(Translate("MyCtrl.Jump"), this);
    m_jump->setObjectName(QStringLiteral("btnJump"));
    m_jump->setFixedSize(75, 23);

    // The order of addWidget calls is the order on screen. The expanding spacer pushes everything
    // from the first-page button onwards to the right edge, leaving the rows-per-page caption and
    // count at the left.
    layout->addWidget(m_pageShow);
    layout->addWidget(m_rowCount);
    layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QWidget* w :
         {static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_page),
          static_cast<QWidget*>(m_next), static_cast<QWidget*>(m_last), static_cast<QWidget*>(m_jumpCaption),
          static_cast<QWidget*>(m_jumpField), static_cast<QWidget*>(m_pageCaption),
          static_cast<QWidget*>(m_jump)})
        layout->addWidget(w);

    // Digits only, no leading 0; a single digit is intermediate input that the jump still reads.
    m_jumpField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]+$")), m_jumpField));
    // Stays null until setTableView; slot_btnJumpclick checks it before reading any figure.
    m_view = nullptr;

    connect(m_first, &QPushButton::clicked, this, &CTurePageWidget::slot_btnFirstclick);
    connect(m_last, &QPushButton::clicked, this, &CTurePageWidget::slot_btnLastclick);
    connect(m_previous, &QPushButton::clicked, this, &CTurePageWidget::slot_btnPreclick);
    connect(m_next, &QPushButton::clicked, this, &CTurePageWidget::slot_btnNextclick);
    connect(m_jump, &QPushButton::clicked, this, &CTurePageWidget::slot_btnJumpclick);
}

CTurePageWidget::~CTurePageWidget() = default;

// Each call with a table adds a connection from that table's vertical scroll bar, so the page
// label is rewritten on any scroll, whether by wheel, drag or these buttons.
void CTurePageWidget::setTableView(QTableView* view)
{
    m_view = view;
    if (view)
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &CTurePageWidget::slot_valueChanged);
}

// Takes a snapshot of the row count, the height of row 0, the view height and the scroll bar's
// maximum and value. TablePaging derives pages from these. A table without a model counts 0 rows.
// Without a table the figures stay default-constructed.
TablePaging CTurePageWidget::figures() const
{
    TablePaging f;
    if (!m_view)
        return f;
    f.hasView = true;
    f.rows = m_view->model() ? m_view->model()->rowCount(QModelIndex()) : 0;
    f.rowHeight = m_view->rowHeight(0);
    f.viewHeight = m_view->height();
    f.maximum = m_view->verticalScrollBar()->maximum();
    f.value = m_view->verticalScrollBar()->value();
    return f;
}

void CTurePageWidget::writePageLabel()
{
    const TablePaging f = figures();
    // Gives "3/10" for page 3 of 10, both numbers as TablePaging computes them from the current
    // scroll position.
    m_page->setText(QStringLiteral("%1/%2").arg(f.currentPage()).arg(f.pageCount()));
}

void CTurePageWidget::updatePageLabel()
{
    m_rowCount->setText(QString::number(rowsPerPage()));
    writePageLabel();
}

// targetOf is one of TablePaging's const target functions, for example
// &TablePaging::targetOfNextPage. It writes the slider position into target and returns whether
// the move is allowed; the scroll bar is touched only when it is.
bool CTurePageWidget::setScroll(bool (TablePaging::*targetOf)(int*) const)
{
    int target = 0;
    const bool allowed = (figures().*targetOf)(&target);
    if (allowed)
        m_view->verticalScrollBar()->setSliderPosition(target);
    return allowed;
}

// Same pattern as setScroll, but this target function takes a page number, so it cannot go through
// the member-pointer form.
bool CTurePageWidget::gotoPage(int page)
{
    int target = 0;
    const bool allowed = figures().targetOfPage(page, &target);
    if (allowed)
        m_view->verticalScrollBar()->setSliderPosition(target);
    return allowed;
}

bool CTurePageWidget::gotoPreviousPage()
{
    return setScroll(&TablePaging::targetOfPreviousPage);
}

bool CTurePageWidget::gotoNextPage()
{
    return setScroll(&TablePaging::targetOfNextPage);
}

bool CTurePageWidget::gotoFirstPage()
{
    return setScroll(&TablePaging::targetOfFirstPage);
}

bool CTurePageWidget::gotoLastPage()
{
    return setScroll(&TablePaging::targetOfLastPage);
}

// Only moves the scroll bar. The label is rewritten by slot_valueChanged when the position
// actually changes.
void CTurePageWidget::slot_btnFirstclick()
{
    gotoFirstPage();
}

void CTurePageWidget::slot_btnLastclick()
{
    gotoLastPage();
    writePageLabel();
}

void CTurePageWidget::slot_btnPreclick()
{
    gotoPreviousPage();
    writePageLabel();
}

void CTurePageWidget::slot_btnNextclick()
{
    gotoNextPage();
    writePageLabel();
}

// A page above pageCount shows a modal message and moves nothing. With 10 pages, typing 12 shows
// the box. Values at or below the count go to gotoPage, which TablePaging may still refuse.
void CTurePageWidget::slot_btnJumpclick()
{
    if (!m_view)
        return;                                   // no table: the buttons change nothing
    const int page = m_jumpField->text().toInt(); // empty or unreadable: 0, the first page
    if (page > pageCount()) {
        // A parentless box; exec blocks until the operator closes it, and the return skips the
        // move.
        CInformation box(nullptr);
        box.setText(Translate("MyCtrl.Page out of range!"));
        box.exec();
        return;
    }
    gotoPage(page);
    writePageLabel();
}

// The new value is not read; writePageLabel rereads the scroll bar through figures().
void CTurePageWidget::slot_valueChanged(int)
{
    writePageLabel();
}
