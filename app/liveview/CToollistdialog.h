#pragma once
// The cruise (tour) editor of one camera channel: eight cruises, one table each with a row per point
// (preset number, dwell seconds, Add and Delete buttons). The tables are filled from the data
// manager's copy of the channel's cruises (read from the device on the first opening); OK writes the
// selected cruise back point by point: request 258 deletes it, then one request 256 per row.
//
// The PTZ panel creates one editor for its page, without parent, and opens it modally on the active
// window's channel (SetCurrentTour, SetTourName, SetChannel, exec). Cruise names are the panel's:
// it hands the name in and takes the edited one back through sig_upTourname.
//
// Dwell times: the device and the data manager keep them in one byte, so the editor takes 5 to 255
// seconds (kMaxDwellSeconds), and what it shows is what the device will run.
//
// GUI thread only; the answers reach OnPtzMsgAck through the panel.
#include <QString>
#include <memory>

#include "CTitleDialog.h"
#include "Inner_Msg_t.h"

struct PTZ_PRESET;
struct CToollistdialogClass;
class QTableWidget;

class CToollistdialog : public CTitleDialog {
    Q_OBJECT
public:
    static constexpr int kCruises = 8;
    static constexpr int kMinDwellSeconds = 5;
    static constexpr int kMaxDwellSeconds = 255;

    // page: the live-view page (0..3) whose active window the editor writes to.
    CToollistdialog(int page, QWidget* parent = nullptr);
    ~CToollistdialog() override;

    // Selects cruise index + 1 (0..7) and shows its table.
    void SetCurrentTour(int index);
    void SetTourName(const QString& name);
    // Binds the editor to a channel: asks for its presets (252) and cruises (255) when the data
    // manager has none yet, else fills the tables at once. Always 0.
    int SetChannel(int window, int deviceId, int channel);
    // An answer handed on by the panel: a successful 255 for the page's active window and its channel
    // refills the tables. Always 0.
    int OnPtzMsgAck(const Inner_Msg_t& request, Inner_Msg_t& response);

    // The table of cruise tour (1..8); any other number gives the table of cruise 1.
    QTableWidget* GetTourTable(int tour) const;
    int CurrentTourIndex() const;
    QString TourName() const;

signals:
    void sig_comTourIDChanged(int index);
    void sig_upTourname(int index, const QString& name);

public slots:
    void btnOk_click();
    void btnCancel_click();
    void btnAdd_click();
    void btnDelete_click();
    void comTourIDChanged(int index);

private:
    void SetupTable(QTableWidget* table);
    void AddDefaultRow(QTableWidget* table);
    void AddPointRow(int tour, PTZ_PRESET point);
    void AddRow(QTableWidget* table, const QString& preset, const QString& dwell);
    void LoadTours();
    void Post(int id, int devId, int channel, int param1, int param2, int param7, int param8, int param9,
              int context);

    std::unique_ptr<CToollistdialogClass> ui;
    int m_window = 0;
    int m_devId = 0;
    int m_channel = 0;
    int m_page = 0;
};
