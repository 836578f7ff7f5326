// Language files come from outside the program: any bytes must parse without fault.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "CIniReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto dict =
        CIniReader::Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (auto it = dict.constBegin(); it != dict.constEnd(); ++it)
        (void)it.key().contains(QLatin1Char('/'));
    return 0;
}
