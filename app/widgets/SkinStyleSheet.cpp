/*
 * Reads a skin sheet from the context's style folder and rewrites its skin paths; no folder or a
 * failed open gives empty text.
 */
#include "SkinStyleSheet.h"

#include <QFile>

#include "CAppContext.h"
#include "StartupSteps.h"

QString ReadSkinStyleSheet(const QString& fileName)
{
    const CAppContext* ctx = CAppContext::GetInstance();
    if (ctx->strQssPath.isEmpty())
        return QString();
    QFile file(ctx->strQssPath + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return ApplySkinPath(QString::fromUtf8(file.readAll()), ctx->strSkinPath);
}
