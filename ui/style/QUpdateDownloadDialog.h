#pragma once

#include "QDialogBorderless.h"

#include <QPointer>
#include <QString>
#include <QUrl>

class QFile;
class QLabel;
class QTemporaryDir;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;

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

    // The file comes into a private folder of its own beside localPath and
    // replaces what sits at localPath (a file, or a link, never followed)
    // only once it is whole on disk.
    void download(const QUrl &url, const QString &localPath);
    QString filePath() const { return m_path; }

public slots:
    void reject() override;

private slots:
    void httpReadyRead();
    void httpDownloadFinished();
    void updateDownloadProgress(qint64 received, qint64 total);

private:
    // Closes and deletes the output file, if any, with its private folder.
    void dropFile(bool removeFromDisk);
    void writeOut(const QByteArray &bytes);
    // Closes the whole file and moves it to the path asked for; the error's
    // text when any step failed.
    QString finishFile();
    void showSaveError(const QString &error);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QFile *m_file = nullptr;
    QTemporaryDir *m_folder = nullptr;
    // The first write the disk refused, kept for the message.
    QString m_writeError;
    bool m_cancelled = false;
    QUrl m_url;
    QString m_path;
    QLabel *m_message;
    QProgressBar *m_progress;
    QLabel *m_detail;
};
