#include "QUpdateDownloadDialog.h"

#include "QDialogMessage.h"
#include "QtVexWord.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QUpdateDownloadDialog::QUpdateDownloadDialog(QWidget *parent)
    : QDialog(parent), m_manager(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("QUpdateDownloadDialog"));
    auto *layout = new QVBoxLayout(this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("DialogMessageLabel"));
    m_progress = new QProgressBar(this);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("DialogMessageLabel"));
    layout->addWidget(m_message);
    layout->addWidget(m_progress);
    layout->addWidget(m_detail);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->hide();
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QUpdateDownloadDialog::reject);
}

QUpdateDownloadDialog::~QUpdateDownloadDialog()
{
    if (m_reply) {
        m_cancelled = true;
        m_reply->abort();
    }
    if (m_file) {
        m_file->close();
        m_file->remove();
        delete m_file;
    }
}

void QUpdateDownloadDialog::showMessage(const QString &title, const QString &text)
{
    QDialogMessage::information(this, title, text);
}

void QUpdateDownloadDialog::download(const QUrl &url, const QString &localPath)
{
    m_cancelled = false;
    m_path = localPath;
    m_url = url;
    if (localPath.isEmpty())
        return;
    if (QFile::exists(localPath))
        QFile::remove(localPath);
    m_file = new QFile(localPath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        showMessage(windowTitle(), QtVexWord::tr("Unable to save the file")
                                       + QStringLiteral(" %1:\n%2.").arg(localPath, m_file->errorString()));
        delete m_file;
        m_file = nullptr;
        return;
    }
    m_reply = m_manager->get(QNetworkRequest(url));
    connect(m_reply.data(), &QNetworkReply::readyRead, this, &QUpdateDownloadDialog::httpReadyRead);
    connect(m_reply.data(), &QNetworkReply::downloadProgress, this, &QUpdateDownloadDialog::updateDownloadProgress);
    connect(m_reply.data(), &QNetworkReply::finished, this, &QUpdateDownloadDialog::httpDownloadFinished);
}

void QUpdateDownloadDialog::httpReadyRead()
{
    if (m_file && m_reply)
        m_file->write(m_reply->readAll());
}

void QUpdateDownloadDialog::updateDownloadProgress(qint64 received, qint64 total)
{
    if (m_cancelled)
        return;
    m_message->setText(QtVexWord::tr("Downloading..."));
    m_detail->setText(QStringLiteral("%1 MB of %2 MB").arg(received / 1048576).arg(total / 1048576));
    m_progress->setMaximum(int(qBound<qint64>(0, total, INT_MAX)));
    m_progress->setValue(int(qBound<qint64>(0, received, INT_MAX)));
}

void QUpdateDownloadDialog::httpDownloadFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (m_cancelled) {
        if (m_file) {
            m_file->close();
            m_file->remove();
            delete m_file;
            m_file = nullptr;
        }
        if (reply)
            reply->deleteLater();
        hide();
        return;
    }
    if (m_file) {
        if (reply)
            m_file->write(reply->readAll());
        m_file->flush();
        m_file->close();
    }
    if (!reply || reply->error() != QNetworkReply::NoError) {
        if (m_file)
            m_file->remove();
        showMessage(QStringLiteral("HTTP"), QtVexWord::tr("Download failed")
                                                 + QStringLiteral(": %1").arg(reply ? reply->errorString() : QString()));
    } else {
        // The file is only kept: this platform runs no installer.
        m_message->setText(QtVexWord::tr("Download complete."));
        m_detail->clear();
        m_buttons->button(QDialogButtonBox::Cancel)->hide();
        m_buttons->button(QDialogButtonBox::Ok)->show();
    }
    if (reply)
        reply->deleteLater();
    delete m_file;
    m_file = nullptr;
}

void QUpdateDownloadDialog::reject()
{
    m_message->setText(QtVexWord::tr("Download canceled"));
    m_detail->clear();
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
    QDialog::reject();
}

#include "moc_QUpdateDownloadDialog.cpp"
