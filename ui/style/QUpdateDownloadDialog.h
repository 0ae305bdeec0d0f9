#pragma once

#include "QDialogBorderless.h"

#include <QPointer>
#include <QString>
#include <QUrl>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QSaveFile;

// Downloads the new version's file with progress, then offers "Install"
// (Accepted). Cancel stops a running download and leaves no partial file.
// Made on the heap for one download; it deletes itself when closed. Its
// texts come from the translation library's "tr", looked up at run time.
class QUpdateDownloadDialog : public QDialogBorderless
{
    Q_OBJECT
public:
    explicit QUpdateDownloadDialog(QWidget *parent = nullptr);
    ~QUpdateDownloadDialog() override;

    // The file comes in beside localPath and replaces what sits at
    // localPath (a file, or a link, never followed) only once it is whole
    // on disk.
    void download(const QUrl &url, const QString &localPath);
    QString filePath() const { return m_path; }

public slots:
    void reject() override;

private slots:
    void httpReadyRead();
    void httpDownloadFinished();
    void updateDownloadProgress(qint64 received, qint64 total);

private:
    // Deletes the output file, if any; uncommitted, its bytes go with it.
    void dropFile();
    void writeOut(const QByteArray &bytes);
    // The disk refused a write: the file is no update to install.
    bool writeFailed() const;
    void showSaveError(const QString &error);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QSaveFile *m_file = nullptr;
    bool m_cancelled = false;
    QUrl m_url;
    QString m_path;
    QLabel *m_message;
    QProgressBar *m_progress;
    QLabel *m_detail;
};
