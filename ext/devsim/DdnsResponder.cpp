/*
 * Accepts DDNS connections on the loopback interface and gives each socket a parser of its own.
 * Every complete query-by-id message gets exactly one reply, built from the fleet's device list.
 * Other complete message types are consumed without a reply. A parse failure aborts only the
 * socket it happened on.
 */
#include "DdnsResponder.h"

#include "FarlookWire.h"
#include "SimDevice.h"

#include <QTcpSocket>
#include <cstdio>
#include <cstring>
#include <memory>

DdnsResponder::DdnsResponder(const QList<SimDevice*>* devices, QObject* parent)
    : QObject(parent), m_devices(devices)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DdnsResponder::onConnection);
}

bool DdnsResponder::listen(quint16 port, QString* error)
{
    if (m_server.listen(QHostAddress::LocalHost, port))
        return true;
    *error = QStringLiteral("cannot listen on the DDNS port %1: %2").arg(port).arg(m_server.errorString());
    return false;
}

void DdnsResponder::onConnection()
{
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        s->setParent(this);
        // The lambda captures the parser, so the parser lives as long as the socket's handler.
        // Bytes of a message split across several reads therefore accumulate until the message is
        // whole.
        auto parser = std::make_shared<farlookwire::MessageParser>();
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [this, s, parser] {
            const QByteArray bytes = s->readAll();
            parser->feed(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            farlookwire::Header h;
            const uint8_t* body = nullptr;
            // Drains every complete message already buffered, so one read carrying several queries
            // gets several answers. NeedMore returns and waits for the next readyRead.
            for (;;) {
                const auto r = parser->next(&h, &body);
                if (r == farlookwire::MessageParser::Result::NeedMore)
                    return;
                if (r == farlookwire::MessageParser::Result::Failed) {
                    std::fprintf(stderr, "devsim: DDNS: %s; closing\n", parser->error());
                    s->abort();
                    return;
                }
                if (h.type == farlookwire::kQueryById)
                    s->write(answer(QByteArray(reinterpret_cast<const char*>(body), int(h.length)), h.seq));
            }
        });
    }
}

QByteArray DdnsResponder::answer(const QByteArray& id, uint32_t seq) const
{
    const SimDevice* found = nullptr;
    // The loop does not stop at a match, so if two devices share a serial the later one in the
    // list answers. An empty id never matches.
    for (const SimDevice* d : *m_devices)
        if (!id.isEmpty() && d->spec().serial.toUtf8() == id)
            found = d;
    FARLOOK_ANSWER entry;
    std::memset(&entry, 0, sizeof entry);
    std::vector<uint8_t> body;
    if (found) {
        // entry was zeroed above, and the copy stops one byte short of the field, so the id stays
        // zero-terminated.
        std::memcpy(entry.szDevId, id.constData(), size_t(qMin<int>(id.size(), sizeof entry.szDevId - 1)));
        std::strcpy(entry.szAddress, "127.0.0.1");
        entry.nPort = found->port();
        entry.nMediaPort = found->port();
        body = farlookwire::answerBody(FARLOOK_OK, &entry);
    } else {
        body = farlookwire::answerBody(FARLOOK_ERR_NOT_FOUND, nullptr);
    }
    // The reply type is the query type with the answer bit set, and the query's seq is echoed
    // back.
    const std::vector<uint8_t> msg = farlookwire::makeMessage(
        uint16_t(farlookwire::kQueryById | farlookwire::kAnswerBit), seq, body.data(), body.size());
    return QByteArray(reinterpret_cast<const char*>(msg.data()), int(msg.size()));
}
