#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>

class QDialogButtonBox;
class QFile;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;

// Downloads one file with progress. Accepted (OK) once the whole file is
// saved; Cancel stops a running download and leaves no partial file.
class QUpdateDownloadDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QUpdateDownloadDialog(QWidget *parent = nullptr);
    ~QUpdateDownloadDialog() override;

    // A file already at localPath is replaced, never appended to.
    void download(const QUrl &url, const QString &localPath);
    QString filePath() const { return m_path; }

public slots:
    void reject() override;

private slots:
    void httpReadyRead();
    void httpDownloadFinished();
    void updateDownloadProgress(qint64 received, qint64 total);

private:
    void showMessage(const QString &title, const QString &text);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QFile *m_file = nullptr;
    bool m_cancelled = false;
    QUrl m_url;
    QString m_path;
    QLabel *m_message;
    QProgressBar *m_progress;
    QLabel *m_detail;
    QDialogButtonBox *m_buttons;
};
