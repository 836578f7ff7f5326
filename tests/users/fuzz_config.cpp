// Config.ini as the program reads it, made of arbitrary bytes: the start-up check and repair, then,
// from what the repair leaves, the application context (skin, every setting, the skin's painter
// colours from the input's own bytes as QPainterColor.ini), the login keys and the security questions.
// Whatever the file holds, the context has a skin, and a repaired file is sound when checked again
// (the user is told once).
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

#include "../testlib/FuzzRequire.h"
#include "../testlib/FuzzScratch.h"
#include "CAppContext.h"
#include "ConfigRepair.h"
#include "LoginRules.h"
#include "ProgramDir.h"
#include "SecurityQuestions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string root = [] {
        const std::string dir = fuzzScratchDir();
        // The repair's temporary copies go beside the inputs' files, in memory too.
        setenv("TMPDIR", dir.c_str(), 1);
        for (const char* sub : {"/bin", "/Organization", "/Organization/repair", "/ResourcesBlank",
                                "/ResourcesBlank/Qss", "/ResourcesWhite", "/ResourcesWhite/Qss"})
            mkdir((dir + sub).c_str(), 0700);
        OverrideProgramDir(QString::fromStdString(dir + "/bin"));
        return dir;
    }();
    const std::string config = root + "/Organization/Config.ini";
    writeFuzzFileAnew(config, data, size);
    writeFuzzFileAnew(root + "/ResourcesBlank/Qss/QPainterColor.ini", data, size);
    writeFuzzFileAnew(root + "/ResourcesWhite/Qss/QPainterColor.ini", data, size);
    const QString configPath = QString::fromStdString(config);

    // The repair, on a copy: what it writes needs no repair.
    const QStringList languages = {QStringLiteral("English"), QStringLiteral("Deutsch")};
    const std::string copy = root + "/Organization/repair/Config.ini";
    writeFuzzFileAnew(copy, data, size);
    const ConfigRepair repair = RepairConfigFile(QString::fromStdString(copy), languages);
    if (repair.written)
        Require(!CheckConfigFile(QString::fromStdString(copy), languages).Damaged());
    ConfigRepairText(repair);
    if (!repair.keptPath.isEmpty())
        QFile::remove(repair.keptPath);
    // The readers below read what start-up leaves: the repaired file where the repair wrote one.
    if (repair.written) {
        QFile repaired(QString::fromStdString(copy));
        Require(repaired.open(QIODevice::ReadOnly));
        const QByteArray bytes = repaired.readAll();
        writeFuzzFileAnew(config, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }

    CAppContext::Destroy();
    const CAppContext* ctx = CAppContext::GetInstance();
    Require(ctx->nSkinType == 1 || ctx->nSkinType == 2);
    Require(!ctx->strSkinPath.isEmpty());

    const LoginSettings login = ReadLoginSettings(configPath);
    (void)login;
    const StoredQuestions stored = ReadStoredQuestions(configPath);
    CheckAnswers(stored.questions, stored.answers);
    return 0;
}
