/*
 * Table-driven checks of two lookups that turn device numbers into text keys. Each loginStates row
 * gives a login state and a handle flag, and the test compares the returned key text and online
 * flag. The types test maps device type numbers, including one out of range, to type keys.
 */
#include <QtTest>

#include "DeviceTexts.h"

class TstDeviceTexts : public QObject {
    Q_OBJECT
private slots:
    void loginStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("handle");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("online");
        // State 11 counts as online only when a handle is also present; the next row gives the
        // same state without one and expects the offline key.
        QTest::newRow("online") << 11 << true << "Device.Online" << true;
        QTest::newRow("online without a handle") << 11 << false << "Device.Offline" << false;
        QTest::newRow("offline") << 0 << true << "Device.Offline" << false;
        QTest::newRow("network error") << 1 << false << "Device.Offline(Network errors)" << false;
        QTest::newRow("wrong password") << 3 << false << "Device.Offline(Wrong password)" << false;
        QTest::newRow("unknown error") << 10 << false << "Device.Offine(Unknow Error)" << false;
        // States above 11 and negative ones both fall back to the plain offline key, with online
        // false.
        QTest::newRow("past the table") << 12 << true << "Device.Offline" << false;
        QTest::newRow("negative") << -1 << true << "Device.Offline" << false;
    }
    void loginStates()
    {
        QFETCH(int, state);
        QFETCH(bool, handle);
        QFETCH(QString, key);
        QFETCH(bool, online);
        const DeviceStateText text = DeviceLoginStateText(state, handle);
        // text.key is a char pointer, so it is turned into a QString to compare the text rather
        // than the address.
        QCOMPARE(QString::fromLatin1(text.key), key);
        QCOMPARE(text.online, online);
    }
    void types()
    {
        // Types 0, 1, 6 and -3 all expect "Device.DVR", so unlisted values share the DVR key.
        const std::pair<int, const char*> rows[] = {
            {0, "Device.DVR"}, {1, "Device.DVR"}, {2, "Device.IPC"}, {3, "Device.Merocam"},
            {4, "Device.NVR"}, {5, "Device.HVR"}, {6, "Device.DVR"}, {-3, "Device.DVR"}};
        for (auto [type, key] : rows)
            QCOMPARE(DeviceTypeKey(type), key);
    }
};

QTEST_APPLESS_MAIN(TstDeviceTexts)
#include "tst_devicetexts.moc"
