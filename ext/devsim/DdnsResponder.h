#pragma once
// devsim's DDNS server: answers queries by device id (wire/FarlookWire.h) for the devices of the fleet,
// on 127.0.0.1. A device is known by its serial number (the [device.*] key serial=); the answer gives
// 127.0.0.1 and the device's service port (as its one port and as its media port). An unknown id gets
// FARLOOK_ERR_NOT_FOUND; a damaged message closes the connection. Runs on devsim's one thread.
#include <QList>
#include <QObject>
#include <QTcpServer>

class SimDevice;

class DdnsResponder : public QObject {
    Q_OBJECT
public:
    // devices: the fleet's, which outlive the responder.
    explicit DdnsResponder(const QList<SimDevice*>* devices, QObject* parent = nullptr);
    bool listen(quint16 port, QString* error);
    quint16 port() const { return m_server.serverPort(); }

private:
    void onConnection();
    QByteArray answer(const QByteArray& id, uint32_t seq) const;

    const QList<SimDevice*>* m_devices;
    QTcpServer m_server;
};
