/*
 * Holds the question lists the wizard offers and checks reset answers by enciphering each typed
 * answer with the fixed suffix and comparing the result with the hexadecimal text read from
 * Config.ini. ReadStoredQuestions supplies the stored texts, QuestionsStored says whether all six
 * are present, and CheckAnswers expects the stored answers in the same order as the typed ones.
 */
#include "SecurityQuestions.h"

#include <QSettings>

#include "ConfigValue.h"
#include "TextCipher.h"
#include "TextKey.h"

// The key "What is the name of your favorite film?" appears in both the first and the third list.
const char* const kQuestionKeys[kSecurityQuestions][kQuestionChoices] = {
    {
        TEXT_KEY("Login.What is your favorite children's book?"),
        TEXT_KEY("Login.What was you dream job when you were young?"),
        TEXT_KEY("Login.What was the color of your first car?"),
        TEXT_KEY("Login.What was your nickname?"),
        TEXT_KEY("Login.What is your favorite siger or band?"),
        TEXT_KEY("Login.What is the name of your favorite film?"),
    },
    {
        TEXT_KEY("Login.What was the first boss?"),
        TEXT_KEY("Login.When is your father's birthday?"),
        TEXT_KEY("Login.What was the name of your first pet?"),
        TEXT_KEY("Login.What was the brand of your first cellphone?"),
        TEXT_KEY("Login.When was the name of your first wlwmentary school?"),
        TEXT_KEY("Login.What was the first thing you learned to cook?"),
    },
    {
        TEXT_KEY("Login.What is the name of your favorite film?"),
        TEXT_KEY("Login.Where did you go the first time you flew on a plane?"),
        TEXT_KEY("Login.Where is your hometown?"),
        TEXT_KEY("Login.What was your major in college?"),
        TEXT_KEY("Login.When was your first time to go to work?"),
        TEXT_KEY("Login.What is the name of your faxor favorite sports team?"),
    },
};

QString EncipherAnswer(const QString& answer)
{
    QByteArray hex;
    // On a cipher failure the null result fails CheckAnswers' isEmpty test, so such an answer
    // never matches.
    if (!EncryptToHex(answer.toUtf8(), QByteArray(kAnswerSuffix), &hex))
        return QString();
    return QString::fromLatin1(hex);
}

int FirstEmptyAnswer(const ThreeTexts& answers)
{
    for (int i = 0; i < kSecurityQuestions; ++i) {
        if (answers[i].isEmpty())
            return i;
    }
    return -1;
}

AnswerCheck CheckAnswers(const ThreeTexts& typed, const ThreeTexts& storedHex)
{
    // Emptiness is checked for all three answers before any of them is enciphered or compared.
    if (FirstEmptyAnswer(typed) >= 0)
        return {AnswerVerdict::Empty, TEXT_KEY("Login.please fill in answer!")};
    for (int i = 0; i < kSecurityQuestions; ++i) {
        const QString enciphered = EncipherAnswer(typed[i]);
        // Stops at the first answer that differs; an encipher failure or an empty stored text
        // counts as wrong, so two empty texts never match.
        if (enciphered.isEmpty() || storedHex[i].isEmpty() || enciphered != storedHex[i])
            return {AnswerVerdict::Wrong,
                    TEXT_KEY("Login.The answer you entered is incorrect,please re-enter the answer!")};
    }
    return {AnswerVerdict::Match, ""};
}

StoredQuestions ReadStoredQuestions(const QString& configPath)
{
    StoredQuestions stored;
    if (configPath.isEmpty())
        return stored;
    const QSettings config(configPath, QSettings::IniFormat);
    for (int i = 0; i < kSecurityQuestions; ++i) {
        // The keys count from 1 (Question1..Question3, Answer1..Answer3) while the arrays count
        // from 0.
        const QString n = QString::number(i + 1);
        stored.questions[i] = SettingText(config, QStringLiteral("Login/Question") + n);
        stored.answers[i] = SettingText(config, QStringLiteral("Login/Answer") + n);
    }
    return stored;
}

bool QuestionsStored(const StoredQuestions& stored)
{
    for (int i = 0; i < kSecurityQuestions; ++i) {
        if (stored.questions[i].isEmpty() || stored.answers[i].isEmpty())
            return false;
    }
    return true;
}
