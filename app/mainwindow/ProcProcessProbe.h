#pragma once
#include "IProcessProbe.h"

// IProcessProbe over /proc: a process matches when /proc/<pid>/exe resolves to the program file.
// Processes of other users (whose exe link cannot be read) never match.
class ProcProcessProbe : public IProcessProbe {
public:
    QList<qint64> FindProcesses(const QString& programPath) const override;
    bool IsAlive(qint64 pid) const override;
    bool Kill(qint64 pid) const override;

    // The state letter of a /proc/<pid>/stat text ('R', 'S', 'Z' ...), 0 when the text is malformed.
    // The command name in parentheses may itself hold blanks and parentheses.
    static char ParseStatState(const QByteArray& statText);
};
