/*
 * Walks the source's meta-object and connects each signal declared above QObject to the target
 * signal with the identical signature, returning the signatures the target lacks.
 */
#include "SignalRelay.h"

#include <QMetaMethod>
#include <QObject>

QStringList RelaySignals(const QObject* from, const QObject* to)
{
    QStringList missing;
    const QMetaObject* source = from->metaObject();
    const QMetaObject* target = to->metaObject();
    // Starting at QObject's method count skips QObject's own signals, such as destroyed().
    for (int i = QObject::staticMetaObject.methodCount(); i < source->methodCount(); ++i) {
        const QMetaMethod signal = source->method(i);
        if (signal.methodType() != QMetaMethod::Signal)
            continue;
        const int twin = target->indexOfSignal(signal.methodSignature().constData());
        if (twin < 0) {
            missing << QString::fromLatin1(signal.methodSignature());
            continue;
        }
        QObject::connect(from, signal, to, target->method(twin));
    }
    return missing;
}
