#pragma once
// The system configuration dialog: seven sections (basic, alarm, device manager, system and language,
// record store, logs, backup and restore) beside their navigation buttons, filled from the application
// context's settings when it is built; Apply and Save write Config.ini, the in-memory settings and the
// start-with-the-session entry (SystemConfigRules), Backup and Restore write and read a configuration
// backup file (ConfigBackupRules). The alarm sounds are edited in a working copy of eleven paths, one
// per alarm type, and previewed through the alarm-sound player (silent without a sound device).
//
// The main window makes it without a parent at each opening, runs it modally and destroys it. What the
// dialog reaches above its own library comes through SystemConfigHost: the main window's alarm badge
// refresh and its restart (asked when the language or the skin changed), and the start entry.
//
// GUI thread only. Every control gets its first value before any change handler is connected.
#include <QString>
#include <functional>
#include <memory>

#include "CTitleDialog.h"
#include "SystemConfigRules.h"

class AlarmSoundPlayer;
class CFileLineEdit;
class CAppContext;
class IAutostartEntry;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTimeEdit;

struct SystemConfigHost {
    // Shows or hides the main window's floating alarm badge by the in-memory Alarm/EventDialog.
    std::function<void()> refreshEventDialog;
    // Asks whether to restart and restarts the program when the user accepts.
    std::function<void()> restartApp;
    // The start-with-the-session entry, not owned; null: the session's entry for this program file.
    IAutostartEntry* autostart = nullptr;
};

class CSystemConfig : public CTitleDialog {
    Q_OBJECT
public:
    static constexpr int kSections = 7;
    static constexpr int kContentMinHeight = 1520;
    static constexpr int kScrollMs = 300;

    explicit CSystemConfig(QWidget* parent = nullptr, SystemConfigHost host = SystemConfigHost());
    ~CSystemConfig() override;

    // Writes Config.ini from the controls, puts the values into the context, sets or removes the start
    // entry and refreshes the alarm badge. A write that failed is shown in a message box and false is
    // returned; when the language or the skin changed and Config.ini holds the change, the restart is
    // offered last.
    bool SaveConfig();

    void SetNavStyle(int index);
    // Breaks the section captions that do not fit their buttons into two lines (after the skin's
    // sheet gave them their font).
    void FitNavCaptions();
    void ScrollToSection(int target);

    // The state of the controls, and setting them (the restore goes through this; the change handlers
    // run as for a user's change).
    SystemConfigValues Values() const;
    void ShowValues(const SystemConfigValues& values);

    int highlightedSection() const { return m_section; }
    QPropertyAnimation* scrollAnimation() const { return m_animation; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    QGroupBox* sectionBox(int index) const { return m_groups[index]; }
    QPushButton* sectionButton(int index) const { return m_navButtons[index]; }
    AlarmSoundPlayer* soundPlayer() const { return m_sound; }

public slots:
    void btnclick();
    void slo_valueChang(int value);
    void btnApple_click();
    void btnSave_click();
    void btnCancel_click();
    void slo_ckbAutoFill_stateChanged(int);
    void slo_ckbCheckTime_stateChanged(int);
    void slot_currentIndexChanged(int);
    void slot_textChange(const QString& text);
    void slot_btnSoundclick();
    void slot_btnBackupClick();
    void slot_btnRestoreClick();

private:
    void BuildForm(QWidget* form);
    QGroupBox* BuildBasic();
    QGroupBox* BuildAlarm();
    QGroupBox* BuildDeviceManager();
    QGroupBox* BuildSystemAndLanguage();
    QGroupBox* BuildRecord();
    QGroupBox* BuildLogs();
    QGroupBox* BuildBackup();
    void Connect();
    int AlarmTypeCode() const;
    // A notice with one line, and a second line saying why when there is one. Without parent when it
    // must outlive the dialog.
    void Notice(const char* key, const QString& why, bool outlive);

    SystemConfigHost m_host;
    std::unique_ptr<IAutostartEntry> m_ownAutostart;
    CAppContext* m_context = nullptr;
    QString m_sounds[SystemConfigRules::kSounds]; // working copy, by alarm type code
    int m_section = 0;
    QPropertyAnimation* m_animation = nullptr;
    AlarmSoundPlayer* m_sound = nullptr;

    QScrollArea* m_scrollArea = nullptr;
    QPushButton* m_navButtons[kSections] = {};
    QGroupBox* m_groups[kSections] = {};

    // Basic
    QComboBox* cmbInit = nullptr;
    QCheckBox* ckbAutoStart = nullptr;
    QCheckBox* ckbAutoLogin = nullptr;
    QCheckBox* ckbRecordePlan = nullptr;
    QCheckBox* ckbRecoveryPreview = nullptr;
    QWidget* Timewnd = nullptr;
    QComboBox* cmbReplayTime = nullptr;
    // Alarm
    QCheckBox* ckbAlarmSound = nullptr;
    QCheckBox* ckbEmap = nullptr;
    QCheckBox* ckbAcceptAll = nullptr;
    QCheckBox* ckbEventDialog = nullptr;
    QComboBox* cmbAlarmType = nullptr;
    CFileLineEdit* lineSoundPath = nullptr;
    QPushButton* btnSound = nullptr;
    // Device manager
    QCheckBox* ckbAutoFill = nullptr;
    QLabel* labPort = nullptr;
    QLineEdit* linePort = nullptr;
    QLabel* labUserName = nullptr;
    QLineEdit* lineUserName = nullptr;
    QLabel* labPassWord = nullptr;
    QLineEdit* linePassWord = nullptr;
    // System and language
    QCheckBox* ckbCheckTime = nullptr;
    QLabel* labCheckTime = nullptr;
    QComboBox* cmbCheckTime = nullptr;
    QTimeEdit* timeeditCheckTime = nullptr;
    QPushButton* btnCheckTime = nullptr;
    QComboBox* cmbLanguage = nullptr;
    QComboBox* cmbSkin = nullptr;
    QRadioButton* rdbFullScreen = nullptr;
    QRadioButton* rdbMaxWindow = nullptr;
    // Record store
    CFileLineEdit* linePicturePath = nullptr;
    CFileLineEdit* lineHandleRdPath = nullptr;
    CFileLineEdit* lineRemoteRdPath = nullptr;
    CFileLineEdit* lineBackupRdPath = nullptr;
    QRadioButton* rdbJPEG = nullptr;
    QRadioButton* rdbBMP = nullptr;
    QRadioButton* rdbH264 = nullptr;
    QRadioButton* rdbMP4 = nullptr;
    QRadioButton* rdbAVi = nullptr;
    QSpinBox* spbMinLimitSpace = nullptr;
    QSpinBox* spbHandlePackInterval = nullptr;
    QSpinBox* spbTimePackInterval = nullptr;
    QCheckBox* ckbisCover = nullptr;
    // Logs
    QSpinBox* spbAlarmLogSV = nullptr;
    QSpinBox* spbSysLogSV = nullptr;
    // Backup and restore
    QPushButton* btnBackup = nullptr;
    QPushButton* btnRestore = nullptr;
    // Bottom row
    QPushButton* btnApple = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    QButtonGroup* m_maxGroup = nullptr;
    QButtonGroup* m_pictureGroup = nullptr;
    QButtonGroup* m_recordGroup = nullptr;
};
