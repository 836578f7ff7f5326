#include "BackupState.h"

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "TextKey.h"

QString ProgramEndQuestion(const char* questionKey)
{
    const QString question = Translate(questionKey);
    if (CAppContext::GetInstance()->GetRunState().nBackupState != kBackupStateRecording)
        return question;
    // The check box's own text, in quotation marks that read in either language.
    const QString box = QChar(0x201C) + Translate("Main.Start time record") + QChar(0x201D);
    return Translate(TEXT_KEY("Main.Scheduled recording is running and stops with the program. It starts "
                              "again at the next start only when %1 is ticked in System Config."))
               .arg(box) +
           QLatin1Char('\n') + question;
}
