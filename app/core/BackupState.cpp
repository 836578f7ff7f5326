#include "BackupState.h"

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "TextKey.h"

QString ProgramEndQuestion(ProgramEnd road)
{
    const QString question =
        Translate(road == ProgramEnd::Exit      ? TEXT_KEY("Main.Are you sure to exit application?")
                  : road == ProgramEnd::Restart ? TEXT_KEY("Main.Are you restarting?")
                                                : TEXT_KEY("Main.Are you sure to switch user now?"));
    CAppContext* ctx = CAppContext::GetInstance();
    if (ctx->GetRunState().nBackupState != kBackupStateRecording)
        return question;
    // The check box's own text, in quotation marks that read in either language.
    const QString box = QChar(0x201C) + Translate("Main.Start time record") + QChar(0x201D);
    // The main window starts the helper after every login when the box is ticked, whoever logs in.
    const char* next = nullptr;
    if (!ctx->bStartRecordPlan.load())
        next = TEXT_KEY("Main.It does not start again by itself: %1 is not ticked in System Config.");
    else if (road == ProgramEnd::Exit)
        next = TEXT_KEY("Main.It starts again when the program next starts and a user logs in, whichever "
                        "user, as %1 is ticked in System Config.");
    else if (road == ProgramEnd::Restart)
        next = TEXT_KEY("Main.It starts again when a user logs in after the restart, whichever user, as "
                        "%1 is ticked in System Config.");
    else
        next = TEXT_KEY("Main.It starts again when the next user logs in, whichever user, as %1 is "
                        "ticked in System Config.");
    const QString stops =
        Translate(TEXT_KEY("Main.Scheduled recording is running and stops with the program."));
    // Sentences that end in a full-width stop follow on without a space.
    const QString gap = stops.endsWith(QChar(0x3002)) ? QString() : QStringLiteral(" ");
    return stops + gap + Translate(next).arg(box) + QLatin1Char('\n') + question;
}
