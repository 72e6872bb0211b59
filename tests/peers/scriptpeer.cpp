/*
 * Runs a Python peer script under the system interpreter, reads its first output line as the list
 * of its ports, and keeps each later line as one served request. start() must succeed before
 * ports() or requests() mean anything, and stop() ends the child through stopChild, also from the
 * destructor.
 */
#include "scriptpeer.h"

#include "childprocess.h"

ScriptPeer::~ScriptPeer()
{
    stop();
}

bool ScriptPeer::start(const QString& script, const QStringList& arguments)
{
    // Cleared first so that a failed start shows no ports from an earlier run.
    m_ports.clear();
    // The peers import Debian packages (pyftpdlib, cryptography) that only the
    // system interpreter has.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(RIVO_PEERS_DIR "/") + script,
                                QStringLiteral("--until-stdin-closes")} +
                        arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start /usr/bin/python3: ") + m_process.errorString();
        return false;
    }
    // A read may hold only part of a line, so the loop waits again until a whole line is there;
    // each wait allows 15 seconds.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(15000)) {
            m_error = script + QStringLiteral(" did not report its ports");
            stop();
            return false;
        }
    }
    const QStringList fields =
        QString::fromLatin1(m_process.readLine()).split(u' ', Qt::SkipEmptyParts);
    for (const QString& field : fields) {
        bool ok = false;
        // toUShort fails on a word that is not a number or is above 65535, such as "70000", and
        // that ends the start.
        m_ports << field.trimmed().toUShort(&ok);
        if (!ok) {
            m_error = script + QStringLiteral(" reported no port");
            stop();
            return false;
        }
    }
    return true;
}

void ScriptPeer::stop()
{
    stopChild(m_process);
}

QStringList ScriptPeer::requests(int waitMs)
{
    // Lines pile up in m_requests, so every call returns all requests since start, not just the
    // new ones.
    m_process.waitForReadyRead(waitMs);
    while (m_process.canReadLine())
        m_requests << QString::fromUtf8(m_process.readLine()).trimmed();
    return m_requests;
}
