#pragma once
// Helpers of the database tests: reading a SQLite file through a connection of the test's own, and a
// message handler that turns QtSql's complaint about a connection used by a foreign thread into a
// test failure.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <cstring>

// The first column of every row the statement gives, as text; {"<error>"} when it fails.
inline QStringList SqlColumn(const QString& file, const QString& sql)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("test-reader-%1").arg(++serial);
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql)) {
                while (q.next())
                    out << q.value(0).toString();
            } else {
                out << QStringLiteral("<error>");
            }
        } else {
            out << QStringLiteral("<error>");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

inline int SqlCount(const QString& file, const QString& table)
{
    const QStringList n = SqlColumn(file, QStringLiteral("SELECT count(*) FROM %1").arg(table));
    return n.size() == 1 && n[0] != QLatin1String("<error>") ? n[0].toInt() : -1;
}

// Counts warnings that say a connection was used by a thread that did not open it.
class ForeignConnectionWatch {
public:
    ForeignConnectionWatch() { s_previous = qInstallMessageHandler(&Handler); }
    ~ForeignConnectionWatch() { qInstallMessageHandler(s_previous); }
    static int Count() { return s_count.load(); }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.contains(QLatin1String("does not belong to the calling thread")) ||
            text.contains(QLatin1String("still in use")))
            ++s_count;
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::atomic<int> s_count{0};
};
