// The form of the device list page (CDevicesWidgetClass): its widgets, names, sizes and layouts.
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CDevicesWidget.h"
#include "CIconButton.h"
#include "CPortTable.h"
#include "NamedWidget.h"

namespace {

// Gives the tab a vertical layout with no spacing and no margins, so its single port table fills
// the tab edge to edge. The table gets CDevicesWidget::kColumns columns. The pointer returned is
// the same table the layout holds.
CPortTable* DeviceTable(QWidget* tab, const char* name)
{
    auto* layout = new QVBoxLayout(tab);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* table = Named<CPortTable>(tab, name);
    table->setColumnCount(CDevicesWidget::kColumns);
    layout->addWidget(table);
    return table;
}

} // namespace

void CDevicesWidgetClass::setupUi(QWidget* w)
{
    // An object name the caller already set is kept; only an unnamed widget gets the class name.
    if (w->objectName().isEmpty())
        w->setObjectName(QStringLiteral("CDevicesWidgetClass"));
    w->resize(1000, 600);
    verticalLayout = new QVBoxLayout(w);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    // Tool bar: five buttons, a spacer, the two counters.
    centralWidget = Named<QWidget>(w, "centralWidget");
    // 43 is the 23-pixel button height plus the 10-pixel top and bottom margins of the bar's
    // layout, so the bar never squeezes its buttons.
    centralWidget->setMinimumHeight(43);
    horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(10);
    horizontalLayout->setContentsMargins(10, 10, 10, 10);
    btnAutoSearch = Named<CIconButton>(centralWidget, "btnAutoSearch");
    btnAutoSearch->setFixedSize(100, 23);
    horizontalLayout->addWidget(btnAutoSearch);
    // The four remaining buttons share the 75x23 size, narrower than btnAutoSearch's 100. Their
    // order in this table is their left-to-right order in the bar.
    const std::pair<CIconButton**, const char*> buttons[] = {
        {&btnAdd, "btnAdd"}, {&btnDelete, "btnDelete"}, {&btnImport, "btnImport"}, {&btnBackup, "btnBackup"}};
    for (const auto& [button, name] : buttons) {
        *button = Named<CIconButton>(centralWidget, name);
        (*button)->setFixedSize(75, 23);
        horizontalLayout->addWidget(*button);
    }
    // The expanding spacer takes all spare width, which pushes the counter labels against the
    // right edge.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    AllCDevices = Named<QLabel>(centralWidget, "AllCDevices");
    numAllCDevices = Named<QLabel>(centralWidget, "numAllCDevices");
    OnlineCDevices = Named<QLabel>(centralWidget, "OnlineCDevices");
    numOnlineCDevices = Named<QLabel>(centralWidget, "numOnlineCDevices");
    // The order caption, number, caption, number puts each count right after its own caption.
    for (QLabel* label : {AllCDevices, numAllCDevices, OnlineCDevices, numOnlineCDevices})
        horizontalLayout->addWidget(label);
    numAllCDevices->setMinimumWidth(30);
    numOnlineCDevices->setMinimumWidth(30);
    verticalLayout->addWidget(centralWidget);

    // The table in the one tab left visible.
    widgetDevice = Named<QWidget>(w, "widgetDevice");
    auto* deviceLayout = new QVBoxLayout(widgetDevice);
    deviceLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    deviceLayout->setSpacing(0);
    // The top margin is 0 because the tool bar above already ends with its own 10-pixel bottom
    // margin.
    deviceLayout->setContentsMargins(10, 0, 10, 10);
    tabwidget = Named<QTabWidget>(widgetDevice, "tabwidget");
    AllDevice = Named<QWidget>(tabwidget, "AllDevice");
    tableAll = DeviceTable(AllDevice, "tableAll");
    // Both tabs are added with an empty title.
    tabwidget->addTab(AllDevice, QString());
    EncodeDevice = Named<QWidget>(tabwidget, "EncodeDevice");
    tableEncode = DeviceTable(EncodeDevice, "tableEncode");
    tabwidget->addTab(EncodeDevice, QString());
    deviceLayout->addWidget(tabwidget);
    // Stretch 1 gives the device area all height beyond the tool bar, which was added with no
    // stretch.
    verticalLayout->addWidget(widgetDevice, 1);
}
