#pragma once
// A scratch installation for the login tests: a skin selected (SkinFixture), a user store written
// through XMLUserInfo with enciphered passwords and rights, Config.ini [Login] keys, and the data
// manager created for the tree and destroyed with the fixture. Also a watcher that answers the
// program's modal message boxes (CInformation) with OK and keeps their texts.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include "CDataManager.h"
#include "CInformation.h"
#include "LoginRules.h"
#include "SecurityQuestions.h"
#include "SkinFixture.h"
#include "XMLUserInfo.h"

class LoginFixture {
public:
    explicit LoginFixture(int style = 1) : m_skin(style, true) {}
    ~LoginFixture() { CDataManager::DestroyInstance(); }

    QString Data() const { return m_skin.Tree().Path(QStringLiteral("Organization")); }
    QString ConfigPath() const { return Data() + QStringLiteral("/Config.ini"); }
    const ScratchTree& Tree() const { return m_skin.Tree(); }

    // Adds a user with the password and menu mask enciphered with its name, and its channel rights.
    static void AddUser(const QString& name, const QString& password, int mask = 0xFFFF,
                        const QMap<QString, QString>& chnl = {})
    {
        USER_INFO user;
        user.name = name;
        QVERIFY(EncipherOwnedText(password, name, &user.pwd));
        QVERIFY(EncipherOwnedText(QString::number(mask), name, &user.right));
        user.chnl = chnl;
        QVERIFY(XMLUserInfo::AddUser(user) >= 0);
    }
    // A user whose stored pwd attribute is exactly the given text.
    static void AddRawUser(const QString& name, const QString& pwdAttribute)
    {
        USER_INFO user;
        user.name = name;
        user.pwd = pwdAttribute;
        QVERIFY(XMLUserInfo::AddUser(user) >= 0);
    }

    void SetLogin(const QMap<QString, QString>& keys) const
    {
        QSettings config(ConfigPath(), QSettings::IniFormat);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            config.setValue(QStringLiteral("Login/") + it.key(), it.value());
    }
    // The three security questions and their answers ("a", "b", "c"), as the first run stores them.
    void StoreQuestions() const
    {
        SetLogin({{"Question1", "Q1?"},
                  {"Question2", "Q2?"},
                  {"Question3", "Q3?"},
                  {"Answer1", EncipherAnswer("a")},
                  {"Answer2", EncipherAnswer("b")},
                  {"Answer3", EncipherAnswer("c")}});
    }
    QString LoginValue(const QString& key) const
    {
        const QSettings config(ConfigPath(), QSettings::IniFormat);
        return config.value(QStringLiteral("Login/") + key).toString();
    }
    bool HasLoginKey(const QString& key) const
    {
        const QSettings config(ConfigPath(), QSettings::IniFormat);
        return config.contains(QStringLiteral("Login/") + key);
    }
    QByteArray ConfigBytes() const
    {
        QFile f(ConfigPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    SkinFixture m_skin;
};

// Presses OK on every message box that opens while it lives and keeps the boxes' texts. Before each
// press it runs the callback (for instance to look at the login dialog's state at that moment).
class MessageBoxAnswerer : public QObject {
public:
    explicit MessageBoxAnswerer(std::function<void()> onBox = {}) : m_onBox(std::move(onBox))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<CInformation*>(w);
                if (!box || !box->isVisible())
                    continue;
                const auto* text = box->findChild<QLabel*>(QStringLiteral("labtext"));
                texts << (text ? text->text() : QString());
                if (m_onBox)
                    m_onBox();
                box->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            }
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
    std::function<void()> m_onBox;
};
