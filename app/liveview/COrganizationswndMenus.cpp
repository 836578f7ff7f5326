// The context menus of the device and organisation tree and what their entries do.
#include "COrganizationswnd.h"

void COrganizationswnd::Onmenutriggered(QAction*) {}

void COrganizationswnd::slot_rightclick(const QModelIndex&) {}

void COrganizationswnd::slot_RClickAddGroup() {}

void COrganizationswnd::slot_AddGroup_click() {}

void COrganizationswnd::slot_EditGroup_click() {}

void COrganizationswnd::slot_DelGroup_click() {}

void COrganizationswnd::slot_EditGroup(long) {}

void COrganizationswnd::slot_sort_click() {}

void COrganizationswnd::slot_RefreshChannelName(long) {}

void COrganizationswnd::slot_GetChannelNameRes(long, int) {}

void COrganizationswnd::slot_SetChannelResult(long, int) {}
