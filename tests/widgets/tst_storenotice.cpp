// The user store's notice reaches the user: changing a password while userinfo.xml cannot be read
// shows the message box with the translated text, and the change fails once it is closed.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "CAppContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "ScratchTree.h"
#include "StoreNotices.h"
#include "XMLUserInfo.h"

class TstStoreNotice : public QObject {
    Q_OBJECT
private slots:
    void passwordChangeOnUnreadableFileShowsTheBox()
    {
        ScratchTree tree;
        tree.Write(QStringLiteral("Organization/userinfo.xml"), "<UserInfo><MaxID");
        CAppContext::GetInstance();
        InstallStoreNotices();

        QString shown;
        bool hiddenCancel = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<CInformation*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QLabel* label : box->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    shown = label->text();
            for (QPushButton* b : box->findChildren<QPushButton*>())
                hiddenCancel |= b->text() == Translate("MyCtrl.Cancel") && b->isHidden();
            box->findChildren<QPushButton*>().first()->click(); // OK
        });
        QVERIFY(!XMLUserInfo::ChangePassword(QStringLiteral("admin"), QStringLiteral("00")));
        QCOMPARE(shown, QStringLiteral("Failed to open resource file in Chinese path"));
        QVERIFY(hiddenCancel);
        QFile file(tree.Path(QStringLiteral("Organization/userinfo.xml")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("<UserInfo><MaxID")); // left as it was
        XMLUserInfo::SetNoticeHandler(nullptr);
        CAppContext::Destroy();
    }
};

QTEST_MAIN(TstStoreNotice)
#include "tst_storenotice.moc"
