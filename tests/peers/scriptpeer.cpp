#include "scriptpeer.h"

ScriptPeer::~ScriptPeer()
{
    stop();
}

bool ScriptPeer::start(const QString& script, const QStringList& arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(RIVO_PEERS_DIR "/") + script,
                                QStringLiteral("--until-stdin-closes")} +
                        arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start /usr/bin/python3: ") + m_process.errorString();
        return false;
    }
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
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList ScriptPeer::requests()
{
    m_process.waitForReadyRead(0);
    while (m_process.canReadLine())
        m_requests << QString::fromUtf8(m_process.readLine()).trimmed();
    return m_requests;
}
