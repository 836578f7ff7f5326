/*
 * Routes user-store notices to a modal, parentless message box that blocks until closed.
 */
#include "StoreNotices.h"

#include "CInformation.h"
#include "XMLUserInfo.h"

void InstallStoreNotices()
{
    XMLUserInfo::SetNoticeHandler([](const QString& text) {
        CInformation box(nullptr);
        box.setText(text);
        box.exec();
    });
}
