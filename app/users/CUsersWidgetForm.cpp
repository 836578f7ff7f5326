// The form of the users and roles page (CUserClass): its widgets, names, sizes and layouts.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "CPasswordlineEdit.h"
#include "CSearchEdit.h"
#include "CUserDeviceTree.h"
#include "CUsersWidget.h"
#include "CUsertreewidget.h"
#include "NamedWidget.h"

namespace {

// The spacer prefers 40 by 20, grows horizontally and stays small vertically, so it takes a grid
// row's spare width. Each call returns a new item because a layout owns the item it is given, and
// one item cannot be added twice.
QSpacerItem* HSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// The vertical counterpart takes a column's spare height, which keeps the widgets above it at the
// top.
QSpacerItem* VSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// The kind buttons in a column over a spacer, beside a stack of the five rights trees.
// The channel-rights frame of a page: a column of the five right-kind buttons beside a stack of
// the five trees. Widgets are named by their kind and the page's suffix ("btnPreview_1",
// "Preview_1", "stackedChannel_1").
void BuildChannelFrame(QFrame* frame, const char* suffix, QPushButton** const (&buttons)[5],
                       QStackedWidget*& stack, CUserDeviceTree** const (&trees)[5], QSize minButton)
{
    // This order fixes index k for both loops: button k and the stack page at index k belong to
    // the same kind.
    static const char* const kKinds[5] = {"Preview", "Playback", "Backup", "PTZ", "Efocus"};
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    // The row is installed on the frame with no spacing or margins, so the button column and the
    // stack touch the frame's edges.
    auto* row = new QHBoxLayout(frame);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    for (int k = 0; k < 5; ++k) {
        // The button is stored through the caller's pointer, which sets the member itself. The
        // two-argument arg fills %1 and %2 in one pass, so kind "PTZ" with suffix "_2" gives
        // "btnPTZ_2".
        QPushButton* button = *buttons[k] =
            Named<QPushButton>(frame, qPrintable(QStringLiteral("btn%1%2").arg(kKinds[k], suffix)));
        // The info page passes a width of 0, so only the height of 40 is set there. The Fixed
        // vertical policy stops the buttons from growing taller.
        button->setMinimumSize(minButton);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        column->addWidget(button);
    }
    column->addItem(VSpacer());
    row->addLayout(column);
    // The stack is written to the caller's reference before the trees are created as its children.
    stack = Named<QStackedWidget>(frame, qPrintable(QStringLiteral("stackedChannel%1").arg(suffix)));
    for (int k = 0; k < 5; ++k) {
        *trees[k] = Named<CUserDeviceTree>(stack, qPrintable(QStringLiteral("%1%2").arg(kKinds[k], suffix)));
        stack->addWidget(*trees[k]);
    }
    // Stretch 1 gives the stack all of the frame's width beyond the button column.
    row->addWidget(stack, 1);
}

} // namespace

// w receives a zero-margin vertical layout holding UserWidget, whose grid puts the users tree in
// column 0 and the stacked info and edit pages in column 1. Every pointer member used below is
// assigned in this method.
void CUserClass::setupUi(QWidget* w)
{
    // An object name the caller has already given to w is kept.
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("CUserClass"));
    // 965 by 662 is only the starting size; the layouts resize everything from there on.
    w->resize(965, 662);
    verticalLayout_5 = new QVBoxLayout(w);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setSpacing(0);
    verticalLayout_5->setContentsMargins(0, 0, 0, 0);
    UserWidget = Named<QWidget>(w, "UserWidget");
    verticalLayout_5->addWidget(UserWidget);
    // The 10-pixel horizontal spacing is the gap between the left and right columns; rows get no
    // spacing.
    gridLayout_3 = new QGridLayout(UserWidget);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(10, 10, 10, 10);
    gridLayout_3->setHorizontalSpacing(10);
    gridLayout_3->setVerticalSpacing(0);

    // Left column: title, the three buttons and the search line, the tree.
    wndLeftContainer = Named<QWidget>(UserWidget, "wndLeftContainer");
    // The left column is capped at 200 wide, and together with the stretch on column 1 this sends
    // extra width to the right column.
    wndLeftContainer->setMaximumWidth(200);
    auto* left = new QVBoxLayout(wndLeftContainer);
    left->setObjectName(QStringLiteral("verticalLayout"));
    left->setSpacing(0);
    left->setContentsMargins(0, 0, 0, 0);
    labTitle = Named<QLabel>(wndLeftContainer, "labTitle");
    labTitle->setMinimumHeight(40);
    left->addWidget(labTitle);
    auto* hlayBtn = new QHBoxLayout;
    hlayBtn->setObjectName(QStringLiteral("hlayBtn"));
    hlayBtn->setSpacing(8);
    hlayBtn->setContentsMargins(8, 8, 8, 8);
    // The loop runs over the addresses of the members, so each member receives its own button. The
    // name is chosen by comparing addresses: &btnAddUser gives "btnAddUser", and any address other
    // than the first two gives "btnDel".
    for (QPushButton** b : {&btnAddRole, &btnAddUser, &btnDel}) {
        const char* name = b == &btnAddRole ? "btnAddRole" : b == &btnAddUser ? "btnAddUser" : "btnDel";
        *b = Named<QPushButton>(wndLeftContainer, name);
        (*b)->setFixedSize(18, 18);
        hlayBtn->addWidget(*b);
    }
    // The search line comes after the three 18 by 18 buttons and takes the rest of the row.
    lineSearch = Named<CSearchEdit>(wndLeftContainer, "lineSearch");
    lineSearch->setMinimumHeight(23);
    hlayBtn->addWidget(lineSearch);
    left->addLayout(hlayBtn);
    userstree = Named<CUsertreewidget>(wndLeftContainer, "userstree");
    userstree->setColumnCount(1);
    left->addWidget(userstree);
    gridLayout_3->addWidget(wndLeftContainer, 0, 0);

    // Right column: title, the two stacked pages.
    wndRightContainer = Named<QWidget>(UserWidget, "wndRightContainer");
    auto* right = new QVBoxLayout(wndRightContainer);
    right->setObjectName(QStringLiteral("verticalLayout_2"));
    right->setSpacing(0);
    right->setContentsMargins(0, 0, 0, 0);
    labTitle_2 = Named<QLabel>(wndRightContainer, "labTitle_2");
    labTitle_2->setMinimumHeight(40);
    right->addWidget(labTitle_2);
    // The fixed spacer keeps a 10-pixel gap between the title and the pages that does not grow.
    right->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    stackedRight = Named<QStackedWidget>(wndRightContainer, "stackedRight");
    // Stretch 1 gives the stacked pages all of the height left under the title.
    right->addWidget(stackedRight, 1);
    gridLayout_3->addWidget(wndRightContainer, 0, 1);

    // Info page.
    page = Named<QWidget>(stackedRight, "page");
    auto* grid = new QGridLayout(page);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    // The 50-pixel left margin indents the whole info page from the column edge.
    grid->setContentsMargins(50, 11, 20, 11);
    labName_1 = Named<QLabel>(page, "labName_1");
    linename_1 = Named<QLabel>(page, "linename_1");
    labRole_1 = Named<QLabel>(page, "labRole_1");
    labRole_1->setMinimumWidth(100);
    lineRole_1 = Named<QLabel>(page, "lineRole_1");
    lineRole_1->setMinimumSize(100, 25);
    grid->addWidget(labName_1, 0, 0);
    grid->addWidget(linename_1, 0, 1);
    // Spacers in columns 2 and 5 separate the name pair from the role pair, and column 5's stretch
    // (set below) absorbs the extra width.
    grid->addItem(HSpacer(), 0, 2);
    grid->addWidget(labRole_1, 0, 3);
    grid->addWidget(lineRole_1, 0, 4);
    grid->addItem(HSpacer(), 0, 5);
    labRemake_1 = Named<QLabel>(page, "labRemake_1");
    lineRemark_1 = Named<QLabel>(page, "lineRemark_1");
    lineRemark_1->setMinimumHeight(25);
    grid->addWidget(labRemake_1, 1, 0);
    // The remark spans one row and five columns, 1 to 5, under both pairs.
    grid->addWidget(lineRemark_1, 1, 1, 1, 5);
    labMenuRight_1 = Named<QLabel>(page, "labMenuRight_1");
    labMenuRight_1->setMinimumHeight(23);
    wndRight_1 = Named<QWidget>(page, "wndRight_1");
    // AlignTop keeps the caption level with the top of its row when the row is taller.
    grid->addWidget(labMenuRight_1, 2, 0, Qt::AlignTop);
    grid->addWidget(wndRight_1, 2, 1, 1, 5);
    labChannel_1 = Named<QLabel>(page, "labChannel_1");
    frame_1 = Named<QFrame>(page, "frame_1");
    frame_1->setMaximumWidth(500);
    // The braced lists bind to the parameters' references to arrays of five
    // pointers-to-member-pointers, so the helper fills the buttons, the stack and the trees in
    // place.
    BuildChannelFrame(frame_1, "_1", {&btnPreview_1, &btnPlayback_1, &btnBackup_1, &btnPTZ_1, &btnEfocus_1},
                      stackedChannel_1, {&Preview_1, &Playback_1, &Backup_1, &PTZ_1, &Efocus_1},
                      QSize(0, 40));
    grid->addWidget(labChannel_1, 3, 0, Qt::AlignTop);
    grid->addWidget(frame_1, 3, 1, 1, 5);
    // Row 3's stretch gives the channel frame the page's extra height.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(5, 1);
    stackedRight->addWidget(page);

    // Edit page.
    page_2 = Named<QWidget>(stackedRight, "page_2");
    auto* grid4 = new QGridLayout(page_2);
    grid4->setObjectName(QStringLiteral("gridLayout_4"));
    grid4->setSpacing(6);
    grid4->setContentsMargins(50, 11, 20, 11);
    labName_2 = Named<QLabel>(page_2, "labName_2");
    lineName_2 = Named<QLineEdit>(page_2, "lineName_2");
    lineName_2->setFixedWidth(150);
    labRole_2 = Named<QLabel>(page_2, "labRole_2");
    labRole_2->setFixedWidth(60);
    comRole_2 = Named<QComboBox>(page_2, "comRole_2");
    comRole_2->setFixedWidth(150);
    grid4->addWidget(labName_2, 0, 0);
    grid4->addWidget(lineName_2, 0, 1);
    // Role and its combo sit in columns 4 and 5, because columns 2 to 4 of row 1 hold the grade
    // bars.
    grid4->addWidget(labRole_2, 0, 4);
    grid4->addWidget(comRole_2, 0, 5);
    labPassword_2 = Named<QLabel>(page_2, "labPassword_2");
    linePassword_2 = Named<CPasswordlineEdit>(page_2, "linePassword_2");
    linePassword_2->setFixedWidth(150);
    linePassword_2->setEchoMode(QLineEdit::Password);
    labGrade1_2 = Named<QLabel>(page_2, "labGrade1_2");
    labGrade2_2 = Named<QLabel>(page_2, "labGrade2_2");
    labGrade3_2 = Named<QLabel>(page_2, "labGrade3_2");
    grid4->addWidget(labPassword_2, 1, 0);
    grid4->addWidget(linePassword_2, 1, 1);
    // The counter places the three bars at columns 2, 3 and 4 of row 1.
    int column = 2;
    for (QLabel* bar : {labGrade1_2, labGrade2_2, labGrade3_2}) {
        bar->setFixedSize(50, 10);
        grid4->addWidget(bar, 1, column++);
    }
    labConfirm_2 = Named<QLabel>(page_2, "labConfirm_2");
    lineConfirm_2 = Named<CPasswordlineEdit>(page_2, "lineConfirm_2");
    lineConfirm_2->setFixedWidth(150);
    lineConfirm_2->setEchoMode(QLineEdit::Password);
    grid4->addWidget(labConfirm_2, 2, 0);
    grid4->addWidget(lineConfirm_2, 2, 1);
    // The spacer spans columns 2 to 5 of the confirm row, filling the place the grade bars take in
    // the row above.
    grid4->addItem(HSpacer(), 2, 2, 1, 4);
    labRemark_2 = Named<QLabel>(page_2, "labRemark_2");
    lineRemark_2 = Named<QTextEdit>(page_2, "lineRemark_2");
    lineRemark_2->setMaximumHeight(60);
    grid4->addWidget(labRemark_2, 3, 0, Qt::AlignTop);
    grid4->addWidget(lineRemark_2, 3, 1, 1, 5);
    labMenuRight_2 = Named<QLabel>(page_2, "labMenuRight_2");
    labMenuRight_2->setMinimumHeight(23);
    checkRightAll_2 = Named<QCheckBox>(page_2, "checkRightAll_2");
    wndRight_2 = Named<QWidget>(page_2, "wndRight_2");
    // The caption spans rows 4 and 5, beside both the check box and the rights widget.
    grid4->addWidget(labMenuRight_2, 4, 0, 2, 1, Qt::AlignTop);
    grid4->addWidget(checkRightAll_2, 4, 1);
    // The rights widget spans columns 1 to 6 and so reaches column 6, the stretching column.
    grid4->addWidget(wndRight_2, 5, 1, 1, 6);
    labChannel_2 = Named<QLabel>(page_2, "labChannel_2");
    frame_2 = Named<QFrame>(page_2, "frame_2");
    // Wide enough for the trees to show whole channel names beside the kind buttons.
    frame_2->setMinimumWidth(420);
    BuildChannelFrame(frame_2, "_2", {&btnPreview_2, &btnPlayback_2, &btnBackup_2, &btnPTZ_2, &btnEfocus_2},
                      stackedChannel_2, {&Preview_2, &Playback_2, &Backup_2, &PTZ_2, &Efocus_2},
                      QSize(109, 40));
    grid4->addWidget(labChannel_2, 6, 0, Qt::AlignTop);
    // The frame spans columns 1 to 4, and column 5 of this row holds Save and Cancel.
    grid4->addWidget(frame_2, 6, 1, 1, 4);
    auto* buttons = new QVBoxLayout;
    // The spacer above the two buttons pushes them to the bottom of row 6.
    buttons->addItem(VSpacer());
    btnSave = Named<QPushButton>(page_2, "btnSave");
    btnSave->setFixedSize(70, 24);
    btnCancel = Named<QPushButton>(page_2, "btnCancel");
    btnCancel->setFixedSize(70, 24);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    grid4->addLayout(buttons, 6, 5);
    // Row 6's stretch gives the channel frame the edit page's extra height.
    grid4->setRowStretch(6, 1);
    grid4->setColumnStretch(6, 1);
    stackedRight->addWidget(page_2);
    // Column 1 of the outer grid, the right column, takes all of the spare width.
    gridLayout_3->setColumnStretch(1, 1);
}
