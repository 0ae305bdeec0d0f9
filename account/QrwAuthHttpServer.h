#pragma once

#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// The loopback HTTP server that receives the browser's redirect at the end
// of the account login: it answers with a fixed page and hands the code on.
// Only a redirect carrying a state the login issued while this server
// listens is taken, so no other program on the machine can slip in a code
// of its own.
class QrwAuthHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    // A request line longer than this is no browser redirect.
    static constexpr int kMaxRequestLine = 8 * 1024;

    QrwAuthHttpServer();
    ~QrwAuthHttpServer() override;

    void setPage(const QString &page) { m_page = page; }
    void setPath(const QString &path) { m_path = path; }
    void setPort(quint16 port) { m_port = port; }

    // True at once while listening; otherwise listens on 127.0.0.1 and
    // forgets the states of any earlier login.
    bool startListening();
    void stop();
    QUrl redirectUrl() const;

    // A state the login sends with its authorization request; only a
    // redirect that carries one of these is answered.
    void issueState(const QString &state);

signals:
    void onServerErrorReceived();
    void onAuthCodeReceived(QString aCode);

public slots:
    void newConnectionReceived();

private:
    // False when the socket is done with: closed, or the login is over.
    bool handleRequestLine(QTcpSocket *socket, const QByteArray &line);
    QByteArray answer() const;

    QString m_page;
    QString m_path;
    quint16 m_port = 0;
    QSet<QString> m_states;
    // Sockets accepted in an earlier listening period are ignored: after the
    // first code no late or replayed request counts.
    quint64 m_session = 0;
};
