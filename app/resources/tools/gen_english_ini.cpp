// Build-time generator of Language/English.ini: collects every text key the code passes literally
// to Translate(...) or marks with TEXT_KEY(...) and writes "key=English text", the English text being
// the key after its first dot ("Group.English text"), spelt right where the key is not. A key the
// language-file reader could not hold (with "=", both brackets or a line break) is reported and left out.
//
// gen_english_ini <output file> <source folder>...
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <cstdio>

namespace {

// Keys whose text after the dot is misspelt: the key stays what the code and the other language
// files use, the English text is spelt right.
QString EnglishText(const QString& key)
{
    static const QHash<QString, QString> corrected = {
        {QStringLiteral("NewTab.Seach"), QStringLiteral("Search")},
        {QStringLiteral("NewTab.Configration"), QStringLiteral("Configuration")},
        {QStringLiteral("NewTab.Event Congfig"), QStringLiteral("Event Config")},
        // The first-run wizard and the password reset.
        {QStringLiteral("Login.1.Passward Setting"), QStringLiteral("1. Password Setting")},
        {QStringLiteral("Login.2.Passward Protection"), QStringLiteral("2. Password Protection")},
        {QStringLiteral("Login.Please set admin password at fiest installation!"),
         QStringLiteral("Please set the admin password at first installation!")},
        {QStringLiteral("Login.Password Strengrh"), QStringLiteral("Password Strength")},
        {QStringLiteral("Login.Comfirm Password"), QStringLiteral("Confirm Password")},
        {QStringLiteral("Login.Password is noy same!"), QStringLiteral("The passwords are not the same!")},
        {QStringLiteral("Login.Auto Login afterRegistration"),
         QStringLiteral("Auto Login after Registration")},
        {QStringLiteral("Login.finsh"), QStringLiteral("Finish")},
        {QStringLiteral("Login.please fill in answer!"), QStringLiteral("Please fill in answer!")},
        {QStringLiteral("Login.The answer you entered is incorrect,please re-enter the answer!"),
         QStringLiteral("The answer you entered is incorrect, please re-enter the answer!")},
        {QStringLiteral("Login.What was you dream job when you were young?"),
         QStringLiteral("What was your dream job when you were young?")},
        {QStringLiteral("Login.What is your favorite siger or band?"),
         QStringLiteral("What is your favorite singer or band?")},
        {QStringLiteral("Login.What was the first boss?"), QStringLiteral("Who was your first boss?")},
        {QStringLiteral("Login.When was the name of your first wlwmentary school?"),
         QStringLiteral("What was the name of your first elementary school?")},
        {QStringLiteral("Login.What is the name of your faxor favorite sports team?"),
         QStringLiteral("What is the name of your favorite sports team?")},
        // Names of the first device group and view group, and the group dialogs.
        {QStringLiteral("DeviceGroud"), QStringLiteral("Device Group")},
        {QStringLiteral("ViewGroud"), QStringLiteral("View Group")},
        {QStringLiteral("LiveView.Groud Name:"), QStringLiteral("Group Name:")},
        {QStringLiteral("LiveView.Groud name existed."), QStringLiteral("The group name exists.")},
        {QStringLiteral("LiveView.Place input a Groud Name."), QStringLiteral("Please input a group name.")},
        {QStringLiteral("MyCtrl.Informasion"), QStringLiteral("Information")},
    };
    const auto it = corrected.constFind(key);
    if (it != corrected.constEnd())
        return *it;
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    return dot < 0 ? key : key.mid(dot + 1);
}

QString Unescape(const QString& literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        QChar c = literal.at(i);
        if (c == QLatin1Char('\\') && i + 1 < literal.size()) {
            const QChar n = literal.at(++i);
            c = n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('t') ? QChar('\t') : n;
        }
        out += c;
    }
    return out;
}

// Blanks out comments (keeping line breaks) so that keys quoted in comments are not collected;
// string and character literals are left intact.
QString StripComments(const QString& text)
{
    QString out = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = Line;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('"')) {
                state = String;
            } else if (c == QLatin1Char('\'')) {
                state = Char;
            }
            break;
        case Line:
            if (c == QLatin1Char('\n'))
                state = Code;
            else
                out[i] = QLatin1Char(' ');
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
                state = Code;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        case String:
        case Char:
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == (state == String ? QLatin1Char('"') : QLatin1Char('\'')) || c == QLatin1Char('\n'))
                state = Code;
            break;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: gen_english_ini <output> <source folder>...\n");
        return 2;
    }
    // Translate("..."), Translate(QStringLiteral("...")), TEXT_KEY("...").
    const QRegularExpression use(QStringLiteral(
        R"re((?:\bTranslate\s*\(\s*(?:QStringLiteral\s*\(\s*)?|\bTEXT_KEY\s*\(\s*)"((?:[^"\\\n]|\\.)*)")re"));
    QSet<QString> keys;
    for (int i = 2; i < args.size(); ++i) {
        QDirIterator it(args[i], {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = StripComments(QString::fromUtf8(file.readAll()));
            for (const auto& match : use.globalMatch(text)) {
                const QString key = Unescape(match.captured(1));
                if (key.isEmpty())
                    continue;
                const bool unfit = key.contains(QLatin1Char('=')) || key.contains(QLatin1Char('\n')) ||
                                   key.contains(QLatin1Char('\r')) ||
                                   (key.contains(QLatin1Char('[')) && key.contains(QLatin1Char(']')));
                if (unfit) {
                    std::fprintf(stderr,
                                 "gen_english_ini: %s: key \"%s\" cannot be stored in a language file\n",
                                 qPrintable(file.fileName()), qPrintable(key));
                    continue;
                }
                keys.insert(key);
            }
        }
    }
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();

    QByteArray out = "[Info]\nLanguage=English\nAuthor=Zorvik\n[String]\n";
    for (const QString& key : sorted) {
        out += (key + QLatin1Char('=') + EnglishText(key) + QLatin1Char('\n')).toUtf8();
    }
    // Leave an unchanged file alone, so nothing that depends on it rebuilds.
    QFile current(args[1]);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == out)
        return 0;
    current.close();
    QSaveFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "gen_english_ini: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
