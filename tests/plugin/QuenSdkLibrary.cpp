/*
 * Opens the SDK shared library from the test SDK directory and fills each function-pointer member
 * named in QUENSDK_FUNCTIONS with the symbol of the same name. functionNames expands the same
 * X-macro, so its strings come in the same order as the members. exportedNames never loads the
 * file: it parses the ELF bytes and collects the defined global or weak names of the dynamic
 * symbol table, so a test can compare them with functionNames. No member pointer may be called
 * unless load has returned true.
 */
#include "QuenSdkLibrary.h"
#include "TestPaths.h"

#include <QFile>

#include <cstring>
#include <dlfcn.h>
#include <elf.h>

QString QuenSdkLibrary::path()
{
    return (TestPaths::SdkDir() + QStringLiteral("/libQuenSDK.so"));
}

QStringList QuenSdkLibrary::functionNames()
{
    QStringList names;
#define QUENSDK_NAME(name) names << QStringLiteral(#name);
    QUENSDK_FUNCTIONS(QUENSDK_NAME)
#undef QUENSDK_NAME
    return names;
}

bool QuenSdkLibrary::load(QString* error)
{
    // RTLD_NOW resolves every undefined symbol of the library at open, so a missing dependency
    // fails here and not at the first call. RTLD_LOCAL keeps its symbols from satisfying later
    // loads.
    handle = dlopen(path().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = QString::fromLocal8Bit(dlerror());
        return false;
    }
// For each name, the dlsym result is cast to the type of the declaration in QuenSDK.h. The first
// name not found ends the load with "missing <name>"; the names resolved before it stay set and
// the rest stay null.
#define QUENSDK_RESOLVE(name)                                                                                \
    name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                        \
    if (!name) {                                                                                             \
        *error = QStringLiteral("missing " #name);                                                           \
        return false;                                                                                        \
    }
    QUENSDK_FUNCTIONS(QUENSDK_RESOLVE)
#undef QUENSDK_RESOLVE
    return true;
}

QStringList QuenSdkLibrary::exportedNames(const QString& file, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return {};
    }
    const QByteArray bytes = f.readAll();
    // Returns a pointer only when the whole range [offset, offset + size) lies inside the file,
    // and null otherwise. For example, a 100-byte file gives at(90, 16) == nullptr. Every read
    // below goes through it.
    auto at = [&](size_t offset, size_t size) -> const char* {
        return offset + size <= size_t(bytes.size()) ? bytes.constData() + offset : nullptr;
    };
    Elf64_Ehdr eh;
    // Both the 4-byte magic and the class byte are checked before the header is copied, so a
    // 32-bit ELF is refused rather than misread through 64-bit structures.
    if (!at(0, sizeof eh) || std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0 ||
        bytes[EI_CLASS] != ELFCLASS64) {
        *error = QStringLiteral("not a 64-bit ELF file");
        return {};
    }
    std::memcpy(&eh, bytes.constData(), sizeof eh);
    QStringList names;
    // Section headers are e_shentsize apart from e_shoff. A header that runs past the end of the
    // file stops the scan, and the names found so far are returned.
    for (int i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        const char* p = at(eh.e_shoff + size_t(i) * eh.e_shentsize, sizeof sh);
        if (!p)
            break;
        std::memcpy(&sh, p, sizeof sh);
        if (sh.sh_type != SHT_DYNSYM)
            continue;
        Elf64_Shdr strings;
        // The sh_link of a dynamic symbol table is the index of the section that holds its string
        // table. That header is read through the same bounds check.
        const char* sp = at(eh.e_shoff + size_t(sh.sh_link) * eh.e_shentsize, sizeof strings);
        if (!sp)
            break;
        std::memcpy(&strings, sp, sizeof strings);
        for (size_t s = 0; s < sh.sh_size / sizeof(Elf64_Sym); ++s) {
            Elf64_Sym sym;
            const char* symp = at(sh.sh_offset + s * sizeof sym, sizeof sym);
            if (!symp)
                break;
            std::memcpy(&sym, symp, sizeof sym);
            const int bind = ELF64_ST_BIND(sym.st_info);
            // Skips imports (undefined symbols), local symbols, and names whose offset lies past
            // the string table's size.
            if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) ||
                sym.st_name >= strings.sh_size)
                continue;
            const char* name = at(strings.sh_offset + sym.st_name, 1);
            if (name)
                names << QString::fromLatin1(name, int(strnlen(name, strings.sh_size - sym.st_name)));
        }
    }
    return names;
}
