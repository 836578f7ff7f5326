#pragma once
// Writes the emissions of chosen signals, of one object or several, into one list in the order they
// happen, as "name(arg,arg)", together with the thread each ran on: a test compares order and
// arguments across signals in one QCOMPARE. The log's connections end with the log. Receivers run
// where the log lives (the thread that made it), so a signal emitted elsewhere is logged when that
// thread's event loop runs.
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <type_traits>

class SignalLog {
public:
    template <typename Sender, typename Signal>
    void Watch(const Sender* sender, Signal signal, const char* name)
    {
        QObject::connect(sender, signal, &m_context, [this, name](auto... args) {
            QStringList parts;
            (parts.append(Text(args)), ...);
            lines << QStringLiteral("%1(%2)").arg(QLatin1String(name), parts.join(QLatin1Char(',')));
            threads << QThread::currentThread();
        });
    }
    void Clear()
    {
        lines.clear();
        threads.clear();
    }

    QStringList lines;
    QList<QThread*> threads;

private:
    template <typename T> static QString Text(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return value ? QStringLiteral("true") : QStringLiteral("false");
        else if constexpr (std::is_pointer_v<T>)
            return value ? QStringLiteral("item") : QStringLiteral("null");
        else if constexpr (std::is_integral_v<T>)
            return QString::number(qlonglong(value));
        else
            return QVariant::fromValue(value).toString();
    }

    QObject m_context;
};
