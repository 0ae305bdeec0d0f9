/*
 * Runs a Python HTTPS server as a child process for as long as the object lives. start() makes a
 * key and certificate, puts the certificate into the process-wide default SSL configuration,
 * launches the script and reads the port from its first output line. url() has a usable port only
 * after start() has returned true.
 */
#pragma once

#include <QtTest/QtTest>

#include <QDir>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>

// data/version_server.py on 127.0.0.1 behind a throwaway certificate that
// only this process trusts (made by openssl in the given folder).
class LocalHttpsServer
{
public:
    ~LocalHttpsServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // False, with the reason logged, when the server could not be started.
    bool start(const QString &folder, const QString &script)
    {
        const QString cert = folder + QStringLiteral("/cert.pem");
        const QString key = folder + QStringLiteral("/key.pem");
        QProcess openssl;
        // The IP in subjectAltName has to match the host in url(), or the client's host check
        // fails; -nodes leaves the key without a passphrase.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            qWarning() << "openssl:" << openssl.readAllStandardError();
            return false;
        }
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(cert);
        if (certificates.size() != 1)
            return false;
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Replaces the CA list rather than adding to it, so connections using the default
        // configuration accept this certificate alone.
        ssl.setCaCertificates(certificates);
        QSslConfiguration::setDefaultConfiguration(ssl);

        m_root = folder + QStringLiteral("/root");
        m_log = folder + QStringLiteral("/requests.log");
        QDir().mkpath(m_root + QStringLiteral("/Version"));
        // Only stderr is forwarded; stdout stays readable here for the port line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), {script, cert, key, m_root, m_log});
        if (!m_process.waitForStarted(30000))
            return false;
        // Output may arrive in pieces, so wait for a whole line; the 60 s limit applies to each
        // wait, not the total.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return false;
        }
        // "43127\n" gives 43127; text that is no number gives 0, which makes start() fail.
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0;
    }

    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    // Files served: api_<n>.json (and .status), Version/<name>.
    QString root() const { return m_root; }
    QString log() const { return m_log; }

private:
    QProcess m_process;
    QString m_root;
    QString m_log;
    int m_port = 0;
};
