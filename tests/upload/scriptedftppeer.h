#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A tiny FTP server that answers from a script, for replies a real server
// never gives: multi-line replies, bare LF line ends, replies cut into
// pieces, wrong welcomes, refused commands. It takes one client at a time,
// records every command line and the bytes of each upload exactly as they
// arrive, and keeps the uploaded files by name through renames and deletes.
class ScriptedFtpPeer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedFtpPeer(const QHostAddress& address = QHostAddress::LocalHost);

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    // The bytes sent on connection; each piece is written on its own, a
    // moment after the previous one.
    QList<QByteArray> welcome{"220 scripted peer\r\n"};
    // The reply to a command verb, replacing the usual one; "VERB#n" replaces
    // it for the n-th time only (counted from 1 over every client).
    QHash<QByteArray, QList<QByteArray>> replies;
    // "VERB#n": the client is dropped right after the n-th reply to VERB.
    QSet<QByteArray> closeAfter;
    // Open the data connection when STOR arrives, as most servers do, rather
    // than at PORT; the reply to STOR then races the connection.
    bool connectsAtStor = false;
    // A server that never stops talking: after the welcome (floodOn
    // "CONNECT") or after its reply to the command floodOn, `flood` is
    // written again and again, floodPauseMs apart (0: as fast as the client
    // takes it), for as long as the client stays.
    QByteArray floodOn;
    QByteArray flood;
    int floodPauseMs = 0;

    // The reply when an upload's data connection closes.
    QByteArray afterUpload = "226 stored\r\n";
    // How long the peer thinks before it answers a verb. It answers one
    // command at a time, as servers do: what the client sent meanwhile waits
    // until the reply before (all of its pieces) has gone out.
    QHash<QByteArray, int> answerDelayMs;

    int clients = 0;            // connections taken so far
    QList<QByteArray> commands; // each line as received, line end removed
    // The commands that were there before the reply to the one before them
    // went out: sent without waiting for it.
    QList<QByteArray> sentAhead;
    QByteArray uploaded; // the last data connection's bytes
    bool uploadFinished = false;
    QHash<QByteArray, QByteArray> files; // stored, renamed and deleted as told

private:
    void clientArrived();
    void commandReceived();
    bool scripted(const QByteArray& verb) const;
    QList<QByteArray> replyTo(const QByteArray& verb, const QList<QByteArray>& usual);
    void answer(const QByteArray& verb, const QList<QByteArray>& usual);
    void send(const QByteArray& verb, const QList<QByteArray>& reply);
    void writePieces(QList<QByteArray> pieces);
    void openDataConnection(const QByteArray& argument);
    quint16 listenForData();
    void takeData(QTcpSocket* socket);
    void startFlood();
    void floodTick();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QPointer<QTcpSocket> m_data;
    QByteArray m_pending;
    QByteArray m_dataAddress;
    QByteArray m_storName;
    QByteArray m_renameFrom;    // accepted by the last command, which was RNFR
    bool m_answering = false;   // a reply is still going out in pieces, or is thought over
    bool m_delayServed = false; // the command first in line has been thought over
    QTimer m_floodTimer;
    QHash<QByteArray, int> m_verbCounts;
};
