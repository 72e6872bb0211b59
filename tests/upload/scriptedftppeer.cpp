/*
 * Runs a one-client FTP server on a QTcpServer bound to a free port. It reads command lines from
 * the control socket and answers each from the replies script or a built-in default. Replies go
 * out one piece at a time, 20 ms apart, through writePieces, and m_answering holds later commands
 * in m_pending until the last piece is written; answerDelayMs works through the same flag.
 * PORT/EPRT and PASV/EPSV set up a data socket whose bytes collect in uploaded; when it closes
 * after an accepted STOR, the file is stored and afterUpload is sent. Per-verb counters shared by
 * scripted, replyTo and send select the "VERB#n" entries of replies and closeAfter.
 */
#include "scriptedftppeer.h"

#include <utility>

ScriptedFtpPeer::ScriptedFtpPeer(const QHostAddress& address)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedFtpPeer::clientArrived);
    connect(&m_floodTimer, &QTimer::timeout, this, &ScriptedFtpPeer::floodTick);
    // Port 0 lets the system pick a free port, which port() then reports; a failed listen shows as
    // listening() being false.
    m_server.listen(address, 0);
}

void ScriptedFtpPeer::clientArrived()
{
    m_client = m_server.nextPendingConnection();
    ++clients;
    // The previous client's unparsed bytes and pending RNFR are dropped so they cannot leak into
    // the new session. The verb counters are kept, so "VERB#n" counts across clients.
    m_pending.clear();
    m_renameFrom.clear();
    m_answering = false;
    m_delayServed = false;
    connect(m_client, &QTcpSocket::readyRead, this, &ScriptedFtpPeer::commandReceived);
    writePieces(welcome);
    if (floodOn == "CONNECT")
        startFlood();
}

void ScriptedFtpPeer::startFlood()
{
    floodTick(); // right behind the reply, before anything else can follow it
    // The timer needs a positive interval. With floodPauseMs 0 it fires every 1 ms, and each tick
    // tops up the socket buffer.
    m_floodTimer.start(std::max(floodPauseMs, 1));
}

// Writes only while the client keeps up, so that the peer's own buffer
// stays small however long the flood runs.
void ScriptedFtpPeer::floodTick()
{
    if (!m_client || m_client->state() != QAbstractSocket::ConnectedState) {
        m_floodTimer.stop();
        return;
    }
    if (floodPauseMs > 0) {
        m_client->write(flood);
        return;
    }
    // Builds a chunk of about 64 KiB holding at least one copy of flood: a 10-byte flood gives
    // 6553 copies, a 100 KiB flood gives one. The loop refills only while less than 256 KiB is
    // still unsent.
    const QByteArray chunk = flood.repeated(std::max<qsizetype>(1, 64 * 1024 / flood.size()));
    while (m_client->bytesToWrite() < 256 * 1024)
        m_client->write(chunk);
}

void ScriptedFtpPeer::writePieces(QList<QByteArray> pieces)
{
    if (pieces.isEmpty() || !m_client)
        return;
    // flush pushes this piece to the socket now rather than together with the next piece. The
    // remaining pieces are rescheduled 20 ms later as a copy of the shortened list.
    m_client->write(pieces.takeFirst());
    m_client->flush();
    // While pieces remain, m_answering stops commandReceived. After the final piece, lines that
    // arrived in the meantime are handled on a zero-delay timer rather than from inside this call.
    m_answering = !pieces.isEmpty();
    if (m_answering)
        QTimer::singleShot(20, this, [this, pieces] { writePieces(pieces); });
    else if (m_pending.contains("\r\n"))
        QTimer::singleShot(0, this, &ScriptedFtpPeer::commandReceived);
}

void ScriptedFtpPeer::commandReceived()
{
    if (m_client)
        m_pending += m_client->readAll();
    qsizetype end;
    // Handles complete CRLF-terminated lines one at a time. A partial line stays in m_pending
    // until more bytes arrive, and the loop stops as soon as a reply starts going out in pieces.
    while (!m_answering && (end = m_pending.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_pending.left(end);
        const qsizetype blank = line.indexOf(' ');
        const QByteArray verb = blank < 0 ? line : line.left(blank);
        const QByteArray argument = blank < 0 ? QByteArray() : line.mid(blank + 1);
        // A delayed verb is answered on the second pass. The first pass sets m_delayServed and
        // waits; the timer then re-enters, finds the flag set and goes on, while the line stays in
        // m_pending. With answerDelayMs {"USER": 500}, USER and everything after it wait 500 ms.
        if (answerDelayMs.value(verb) > 0 && !m_delayServed) {
            m_delayServed = m_answering = true;
            QTimer::singleShot(answerDelayMs.value(verb), this, [this] {
                m_answering = false;
                commandReceived();
            });
            return;
        }
        m_delayServed = false;
        m_pending.remove(0, end + 2);
        commands << line;
        // A further complete line already waiting means the client sent it before this reply went
        // out.
        if (const qsizetype next = m_pending.indexOf("\r\n"); next >= 0)
            sentAhead << m_pending.left(next);
        // RNTO names the file of the RNFR right before it, and only that.
        const QByteArray renameFrom = std::exchange(m_renameFrom, QByteArray());
        if (verb == "PORT" || verb == "EPRT") {
            // A new data channel starts a fresh upload record. With connectsAtStor false the peer
            // connects back at once, but if the PORT reply is scripted it does not connect at all.
            uploaded.clear();
            m_dataAddress = argument;
            if (!connectsAtStor && !scripted(verb))
                openDataConnection(m_dataAddress);
            answer(verb, {"200 data port taken\r\n"});
        } else if ((verb == "EPSV" || verb == "PASV") && !scripted(verb)) {
            uploaded.clear();
            // The listener binds to the control server's own address, whatever the 227 text
            // claims. Port 40000 goes out as 156,64, since 156*256+64 = 40000.
            const quint16 port = listenForData();
            // The address in 227 is one the client must not use.
            answer(verb,
                   {verb == "EPSV" ? "229 Extended (|||" + QByteArray::number(port) + "|)\r\n"
                                   : "227 Passive (10,9,9,9," + QByteArray::number(port >> 8) +
                                         "," + QByteArray::number(port & 0xff) + ")\r\n"});
        } else if (verb == "STOR") {
            // Only an accepted STOR gets a reply when its data ends.
            m_storName = scripted(verb) ? QByteArray() : argument;
            // With connectsAtStor, the address saved at PORT is used only now, after the STOR
            // arrives.
            if (connectsAtStor)
                openDataConnection(m_dataAddress);
            answer(verb, {"150 send it\r\n"});
        } else if (verb == "RNFR") {
            const QList<QByteArray> reply = replyTo(verb, {"350 go on\r\n"});
            // The name is kept only if the reply actually sent, scripted or not, starts with 350.
            // A scripted refusal therefore makes the next RNTO answer 503.
            if (reply.join().startsWith("350"))
                m_renameFrom = argument;
            send(verb, reply);
        } else if (verb == "RNTO") {
            const QList<QByteArray> reply =
                replyTo(verb, {renameFrom.isEmpty()         ? "503 RNFR first\r\n"
                               : files.contains(renameFrom) ? "250 renamed\r\n"
                                                            : "550 no such file\r\n"});
            // The file moves only if the reply sent is 250 and the source exists; a scripted 250
            // for a missing source changes nothing.
            if (reply.join().startsWith("250") && files.contains(renameFrom))
                files.insert(argument, files.take(renameFrom));
            send(verb, reply);
        } else if (verb == "DELE" && !scripted(verb)) {
            // QHash::remove returns how many entries it removed, so a second DELE of the same name
            // gets 550.
            answer(verb, {files.remove(argument) ? "250 deleted\r\n" : "550 no such file\r\n"});
        } else if (verb == "QUIT") {
            answer(verb, {"221 bye\r\n"});
        } else if (verb == "USER") {
            answer(verb, {"331 password please\r\n"});
        } else if (verb == "PASS") {
            answer(verb, {"230 logged in\r\n"});
        } else if (verb == "PWD") {
            answer(verb, {"257 \"/home/rivo\" is the current directory\r\n"});
        } else {
            answer(verb, {"250 fine\r\n"});
        }
    }
}

// The next reply to `verb` comes from the script.
bool ScriptedFtpPeer::scripted(const QByteArray& verb) const
{
    // Either a reply for every use of the verb or one for its next use makes it scripted. The
    // count is not advanced here; replyTo advances it when the reply is built.
    return replies.contains(verb) ||
           replies.contains(verb + '#' + QByteArray::number(m_verbCounts.value(verb) + 1));
}

// The scripted reply to this use of the verb, or the usual one.
QList<QByteArray> ScriptedFtpPeer::replyTo(const QByteArray& verb, const QList<QByteArray>& usual)
{
    // The count is raised first, so the first use looks up "VERB#1". An n-th entry beats a plain
    // entry, which beats the default.
    const QByteArray nth = verb + '#' + QByteArray::number(++m_verbCounts[verb]);
    return replies.value(nth, replies.value(verb, usual));
}

void ScriptedFtpPeer::answer(const QByteArray& verb, const QList<QByteArray>& usual)
{
    send(verb, replyTo(verb, usual));
}

void ScriptedFtpPeer::send(const QByteArray& verb, const QList<QByteArray>& reply)
{
    writePieces(reply);
    if (verb == floodOn)
        startFlood();
    // Uses the count replyTo just raised, so closeAfter "QUIT#1" drops the client right after the
    // first piece of the first QUIT reply has been written.
    const QByteArray nth = verb + '#' + QByteArray::number(m_verbCounts.value(verb));
    if (closeAfter.contains(nth) && m_client)
        m_client->disconnectFromHost();
}

void ScriptedFtpPeer::openDataConnection(const QByteArray& argument)
{
    QHostAddress address;
    quint16 port = 0;
    // "|2|::1|5000|" splits into "", "2", "::1", "5000" and "", so parts 2 and 3 give the address
    // and the port.
    if (argument.startsWith('|')) { // |2|::1|port|
        const QList<QByteArray> parts = argument.split('|');
        address = QHostAddress(QString::fromLatin1(parts.value(2)));
        port = parts.value(3).toUShort();
    } else { // h1,h2,h3,h4,p1,p2
        const QList<QByteArray> parts = argument.split(',');
        address = QHostAddress(QString::fromLatin1(parts.mid(0, 4).join('.')));
        port = parts.value(4).toUShort() * 256 + parts.value(5).toUShort();
    }
    // The socket is parented to the peer, so it is freed with it; m_data is a QPointer and clears
    // itself if the socket is deleted first.
    m_data = new QTcpSocket(this);
    takeData(m_data);
    m_data->connectToHost(address, port);
}

quint16 ScriptedFtpPeer::listenForData()
{
    auto* listener = new QTcpServer(this);
    // Only the first data connection is taken; closing the listener refuses later ones. Each PASV
    // or EPSV creates a new listener that lives until the peer is destroyed.
    connect(listener, &QTcpServer::newConnection, this, [this, listener] {
        m_data = listener->nextPendingConnection();
        listener->close();
        takeData(m_data);
    });
    listener->listen(m_server.serverAddress(), 0);
    return listener->serverPort();
}

void ScriptedFtpPeer::takeData(QTcpSocket* socket)
{
    // uploaded receives the raw bytes with no conversion of line ends.
    connect(socket, &QTcpSocket::readyRead, this,
            [this, socket] { uploaded += socket->readAll(); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        uploaded += socket->readAll();
        // uploadFinished is set on every data close, even without a STOR. Only a close after an
        // accepted STOR stores the file and sends afterUpload.
        uploadFinished = true;
        if (m_storName.isEmpty())
            return;
        // A file is kept only when afterUpload is a 2xx reply, so a scripted failure leaves files
        // unchanged.
        if (afterUpload.startsWith('2'))
            files.insert(m_storName, uploaded);
        m_storName.clear();
        writePieces({afterUpload});
    });
}
