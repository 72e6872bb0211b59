#pragma once

#include <QProcess>
#include <QStringList>

// A stand-in peer written in Python (a script of this folder) as a child
// process: it prints its ports as its first line, then one line per request it
// serves. Stopped by stop() or the destructor; it also ends when its stdin
// closes, so it never outlives a test that dies.
class ScriptPeer {
public:
    ScriptPeer() = default;
    ScriptPeer(const ScriptPeer&) = delete;
    ScriptPeer& operator=(const ScriptPeer&) = delete;
    ~ScriptPeer();

    // Starts the script and waits for its ports. False with errorString()
    // when it does not come up.
    bool start(const QString& script, const QStringList& arguments);
    void stop();

    // The ports of the first line.
    const QList<quint16>& ports() const { return m_ports; }
    // The lines printed since the ports, one per request served so far;
    // waits up to waitMs for a line still on its way.
    QStringList requests(int waitMs = 0);
    const QString& errorString() const { return m_error; }

private:
    QProcess m_process;
    QList<quint16> m_ports;
    QStringList m_requests;
    QString m_error;
};
