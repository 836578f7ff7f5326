// /proc texts are read as they come: any text must be refused or give figures within bounds.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "SystemLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    SystemLoad::CpuTimes a, b;
    if (SystemLoad::ParseProcStat(text, &a)) {
        if (a.idle > a.total + a.idle) {
            __builtin_trap();
        }
        b = a;
        b.total += 7;
        const int load = SystemLoad::CpuLoad(a, b, 42);
        if (load < 0 || load > 100 || SystemLoad::CpuLoad(a, a, 42) != 42) {
            __builtin_trap(); // a zero time step keeps the last value
        }
    }
    int percent = -1;
    if (SystemLoad::ParseMemLoad(text, &percent) && (percent < 0 || percent > 100)) {
        __builtin_trap();
    }
    int mb = -1;
    if (SystemLoad::ParseRssMb(text, &mb) && mb < 0) {
        __builtin_trap();
    }
    return 0;
}
