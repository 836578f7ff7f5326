// The rules of a new password for "admin" and of the security answers, without widgets: the grade
// and its bars, the checks in their order with their messages and labels, the characters and the
// length the password lines accept, the answer comparison of the reset and the alarm sounds that a
// first run writes.
#include <QRegularExpressionValidator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "FirstRunStores.h"
#include "PasswordRules.h"
#include "SecurityQuestions.h"
#include "TextCipher.h"

class TstPasswordRules : public QObject {
    Q_OBJECT
private slots:
    void grade_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("grade");
        QTest::addColumn<int>("bars");
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("lower only") << "abcdefgh" << 1 << 1;
        QTest::newRow("digits only") << "12345678" << 1 << 1;
        QTest::newRow("other only") << "!@#$%^&*" << 1 << 1;
        QTest::newRow("lower and digits") << "abcd1234" << 2 << 2;
        QTest::newRow("both cases and digits") << "Abcd1234" << 3 << 2;
        QTest::newRow("all four") << "Abcd123!" << 4 << 3;
        QTest::newRow("upper and other") << "ABC\"<>?" << 2 << 2;
    }
    void grade()
    {
        QFETCH(QString, password);
        QFETCH(int, grade);
        QFETCH(int, bars);
        QCOMPARE(PasswordGrade(password), grade);
        QCOMPARE(LitBars(grade), bars);
    }

    // Each rule in its order: the first that fails decides, with its message and its label.
    void checks_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("label");
        const int onPassword = int(PasswordErrorLabel::Password);
        const int onConfirm = int(PasswordErrorLabel::Confirm);
        QTest::newRow("empty") << ""
                               << "" << int(PasswordVerdict::EmptyPassword)
                               << "Login.Password should not be empty!" << onPassword;
        QTest::newRow("empty, confirmation typed") << ""
                                                   << "abcd1234" << int(PasswordVerdict::EmptyPassword)
                                                   << "Login.Password should not be empty!" << onPassword;
        QTest::newRow("seven of all four classes")
            << "Ab1!Ab1"
            << "Ab1!Ab1" << int(PasswordVerdict::TooShort)
            << "Login.Password should not be less than 8 characters!" << onPassword;
        QTest::newRow("no confirmation")
            << "abcd1234"
            << "" << int(PasswordVerdict::EmptyConfirm) << "Login.Please confirm password!" << onConfirm;
        QTest::newRow("different") << "abcd1234"
                                   << "abcd1235" << int(PasswordVerdict::Mismatch)
                                   << "Login.Password is noy same!" << onConfirm;
        QTest::newRow("case differs")
            << "abcd1234X"
            << "abcd1234x" << int(PasswordVerdict::Mismatch) << "Login.Password is noy same!" << onConfirm;
        QTest::newRow("one class") << "abcdefgh"
                                   << "abcdefgh" << int(PasswordVerdict::TooFewClasses)
                                   << "Login.Please enter a min of two different types of character!"
                                   << onConfirm;
        QTest::newRow("two classes") << "abcd1234"
                                     << "abcd1234" << int(PasswordVerdict::Pass) << "" << 0;
        QTest::newRow("four classes, longest")
            << "Abcd123!Abcd123!Abcd123!Abcd123!"
            << "Abcd123!Abcd123!Abcd123!Abcd123!" << int(PasswordVerdict::Pass) << "" << 0;
    }
    void checks()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(int, verdict);
        QFETCH(QString, message);
        QFETCH(int, label);
        const PasswordCheck check = CheckNewPassword(password, confirm, PasswordGrade(password));
        QCOMPARE(int(check.verdict), verdict);
        QCOMPARE(QString::fromUtf8(check.messageKey), message);
        QCOMPARE(int(check.label), label);
    }

    // The lines hold the 91 printable ASCII characters other than the space, the square brackets
    // and the backslash, and no more than a password that can be stored and read back.
    void validatorCharacters()
    {
        std::unique_ptr<QValidator> validator(NewPasswordValidator(nullptr));
        QString accepted;
        for (int c = 0; c < 128; ++c) {
            QString text = QString(QChar(c));
            int pos = 1;
            if (validator->validate(text, pos) == QValidator::Acceptable)
                accepted += QChar(c);
        }
        QCOMPARE(accepted.size(), 91);
        for (int c = 0x21; c < 0x7f; ++c) {
            const bool refused = c == '[' || c == ']' || c == '\\';
            QVERIFY2(accepted.contains(QChar(c)) != refused, qPrintable(QString(QChar(c))));
        }
        for (const QString& text : {QStringLiteral("é"), QStringLiteral("中"), QStringLiteral("abc d")}) {
            QString input = text;
            int pos = 0;
            QCOMPARE(validator->validate(input, pos), QValidator::Invalid);
        }
    }
    void validatorLength()
    {
        std::unique_ptr<QValidator> validator(NewPasswordValidator(nullptr));
        QString longest(kMaxPasswordBytes, QLatin1Char('a'));
        int pos = 0;
        QCOMPARE(validator->validate(longest, pos), QValidator::Acceptable);
        QString tooLong(kMaxPasswordBytes + 1, QLatin1Char('a'));
        QCOMPARE(validator->validate(tooLong, pos), QValidator::Invalid);
        // The longest password still enciphers with the suffix "admin" and reads back whole.
        QByteArray hex, plain;
        QVERIFY(EncryptToHex(QByteArray(kMaxPasswordBytes, '~'), "admin", &hex));
        QVERIFY(DecryptFromHex(hex, "admin", &plain));
        QCOMPARE(plain, QByteArray(kMaxPasswordBytes, '~'));
    }

    void answerCipher()
    {
        // Stored as typed, case and blanks kept, with the answer suffix; an answer of the longest
        // size (in UTF-8 bytes) still fits; a longer one is refused rather than stored cut.
        const QString answer = QStringLiteral(" Blue Car 中 ");
        QByteArray plain;
        QVERIFY(DecryptFromHex(EncipherAnswer(answer).toLatin1(), kAnswerSuffix, &plain));
        QCOMPARE(QString::fromUtf8(plain), answer);
        QVERIFY(!EncipherAnswer(QString(kMaxAnswerBytes, QLatin1Char('x'))).isEmpty());
        QVERIFY(EncipherAnswer(QString(int(kMaxPlainBytes), QLatin1Char('x'))).isNull());
    }

    void firstEmptyAnswer()
    {
        QCOMPARE(FirstEmptyAnswer({"", "", ""}), 0);
        QCOMPARE(FirstEmptyAnswer({"a", "", ""}), 1);
        QCOMPARE(FirstEmptyAnswer({"a", "b", ""}), 2);
        QCOMPARE(FirstEmptyAnswer({" ", " ", " "}), -1); // a blank counts as an answer
    }

    void answers_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("verdict");
        const QStringList right{"Blue Car", "rex", " x"};
        QTest::newRow("all right") << right << true << int(AnswerVerdict::Match);
        QTest::newRow("letter case") << QStringList{"blue car", "rex", " x"} << true
                                     << int(AnswerVerdict::Wrong);
        QTest::newRow("trailing blank")
            << QStringList{"Blue Car ", "rex", " x"} << true << int(AnswerVerdict::Wrong);
        QTest::newRow("leading blank lost")
            << QStringList{"Blue Car", "rex", "x"} << true << int(AnswerVerdict::Wrong);
        QTest::newRow("two of three")
            << QStringList{"Blue Car", "rex", "y"} << true << int(AnswerVerdict::Wrong);
        QTest::newRow("one empty, others wrong")
            << QStringList{"a", "", "b"} << true << int(AnswerVerdict::Empty);
        QTest::newRow("nothing stored") << right << false << int(AnswerVerdict::Wrong);
    }
    void answers()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, stored);
        QFETCH(int, verdict);
        ThreeTexts storedHex;
        if (stored) {
            storedHex = {EncipherAnswer(QStringLiteral("Blue Car")), EncipherAnswer(QStringLiteral("rex")),
                         EncipherAnswer(QStringLiteral(" x"))};
        }
        const AnswerCheck check = CheckAnswers({typed[0], typed[1], typed[2]}, storedHex);
        QCOMPARE(int(check.verdict), verdict);
        const char* expected = verdict == int(AnswerVerdict::Empty) ? "Login.please fill in answer!"
                               : verdict == int(AnswerVerdict::Wrong)
                                   ? "Login.The answer you entered is incorrect,please re-enter the answer!"
                                   : "";
        QCOMPARE(QString::fromUtf8(check.messageKey), QString::fromUtf8(expected));
    }

    // The sound folder lies beside the program folder and is chosen by the language.
    void alarmSounds_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lost");
        QTest::addColumn<QString>("motion");
        QTest::newRow("English") << "English"
                                 << "../sound/en/video lost.wav"
                                 << "../sound/en/motion detect.wav";
        QTest::newRow("Chinese") << "Chinese"
                                 << "../sound/zh_cn/video lost.wav"
                                 << "../sound/zh_cn/motion detect.wav";
        QTest::newRow("other") << "Deutsch"
                               << "../sound/else/alarm sensor.wav"
                               << "../sound/else/alarm sensor.wav";
        QTest::newRow("none") << ""
                              << "../sound/else/alarm sensor.wav"
                              << "../sound/else/alarm sensor.wav";
    }
    // Relative to the program folder, whether or not the folder exists when they are written (the
    // demo tree may be written before its sounds are made): a bare file name would never be found.
    void alarmSounds()
    {
        QFETCH(QString, language);
        QFETCH(QString, lost);
        QFETCH(QString, motion);
        const auto sounds = FirstRunAlarmSounds(language);
        QCOMPARE(sounds.size(), 8);
        const QStringList keys{"Alarm/Alarm_Motion",    "Alarm/Alarm_Shelter",   "Alarm/Alarm_Lost",
                               "Alarm/Alarm_Analyze",   "Alarm/Alarm_Alarm",     "Alarm/Alarm_DiskFul",
                               "Alarm/Alarm_DiskError", "Alarm/Alarm_Disconnect"};
        for (int i = 0; i < sounds.size(); ++i)
            QCOMPARE(sounds[i].first, keys[i]);
        QCOMPARE(sounds[2].second, lost);
        QCOMPARE(sounds[0].second, motion);
    }
};

QTEST_GUILESS_MAIN(TstPasswordRules)
#include "tst_password_rules.moc"
