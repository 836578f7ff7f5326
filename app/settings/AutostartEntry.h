#pragma once
// Start with the session: the desktop entry that a freedesktop session starts at log-in
// ("Zorvik.desktop" in $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that variable is unset
// or not absolute). The configuration dialog sets or removes it through IAutostartEntry, so tests can
// hand it a fake. GUI thread; the object owns nothing but its paths.
#include <QString>

class IAutostartEntry {
public:
    virtual ~IAutostartEntry() = default;
    // Whether the entry exists.
    virtual bool IsEnabled() const = 0;
    // Writes (on) or removes (off) the entry. False, with the file and the system's reason in *error,
    // when that fails; removing an entry that does not exist succeeds.
    virtual bool SetEnabled(bool on, QString* error = nullptr) = 0;
};

class XdgAutostartEntry : public IAutostartEntry {
public:
    // programPath: the program file the entry starts. autostartDir: the folder of the entry; empty for
    // the session's folder (see above).
    explicit XdgAutostartEntry(QString programPath, QString autostartDir = QString());

    bool IsEnabled() const override;
    bool SetEnabled(bool on, QString* error = nullptr) override;

    // The full path of the entry file.
    QString EntryPath() const;
    // The session's autostart folder.
    static QString SessionAutostartDir();

private:
    QString m_programPath;
    QString m_dir;
};
