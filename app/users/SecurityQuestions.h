#pragma once
// The three security questions of the user "admin": the questions the first-run wizard offers, the
// form in which Config.ini keeps the chosen questions and the answers (group Login), and the check
// of the password reset. Plain functions without widgets.
//
// Config.ini, group Login: Question1..Question3 hold the question texts as they were shown (already
// translated); Answer1..Answer3 hold EncryptString of the typed answer (UTF-8, case and blanks kept)
// with the suffix "wirnoleb", as upper-case hexadecimal text.
//
// Stateless; any thread (Config.ini is read through the caller's own settings object).
#include <QString>
#include <array>

constexpr int kSecurityQuestions = 3;
constexpr int kQuestionChoices = 6;

// The language keys of the questions each of the three lists offers, in list order.
extern const char* const kQuestionKeys[kSecurityQuestions][kQuestionChoices];

using ThreeTexts = std::array<QString, kSecurityQuestions>;

// The stored form of an answer; a null string when it is too long to encipher (the answer edits
// refuse such input, so only a bypassed edit gets there).
QString EncipherAnswer(const QString& answer);

// Index (0..2) of the first empty answer, or -1 when every answer has at least one character (a
// blank counts).
int FirstEmptyAnswer(const ThreeTexts& answers);

enum class AnswerVerdict {
    Match, // all three equal the stored ones
    Empty, // "Login.please fill in answer!": one of them is empty (checked before any comparison)
    Wrong, // "Login.The answer you entered is incorrect,please re-enter the answer!"
};

struct AnswerCheck {
    AnswerVerdict verdict = AnswerVerdict::Wrong;
    const char* messageKey = ""; // empty on Match
};

// Compares the typed answers, enciphered, with the stored texts exactly. A stored answer that is
// missing or empty matches nothing, so without stored answers no reset is possible.
AnswerCheck CheckAnswers(const ThreeTexts& typed, const ThreeTexts& storedHex);

struct StoredQuestions {
    ThreeTexts questions;
    ThreeTexts answers; // enciphered
};
// Reads Login/Question1..3 and Login/Answer1..3 from the INI file; missing keys read as empty.
StoredQuestions ReadStoredQuestions(const QString& configPath);
// Every question and every answer is stored (not empty): only then can the password reset be
// offered. A lost or rebuilt Config.ini holds none, and only the first-run wizard stores them.
bool QuestionsStored(const StoredQuestions& stored);
