/*
 * Fetches a file over the network into a QSaveFile while showing progress, then turns the hidden
 * Ok button into Install. download() opens the file and starts the request, readyRead passes the
 * arriving bytes to writeOut(), and httpDownloadFinished() settles how the request ended:
 * cancelled, disk error, network error or committed file. reject(), the destructor and a failed
 * write abort the reply, whose finished signal leads there too. m_cancelled marks an abort the
 * user or the destructor wanted, and is set before it.
 */
#include "QUpdateDownloadDialog.h"

#include "QBorderlessMessageBox.h"
#include "QVexStyle.h"
#include "WholeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

QUpdateDownloadDialog::QUpdateDownloadDialog(QWidget *parent)
    : QDialogBorderless(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel)
    , m_manager(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("QUpdateDownloadDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    const int edge = 2 * QVexStyle::scaledLength(1);
    setContentMargins(edge, edge, edge, edge);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    const int margin = QVexStyle::scaledLength(8);
    layout->setContentsMargins(margin, margin, margin, margin);
    m_message = new QLabel(content);
    m_message->setObjectName(QStringLiteral("DialogMessageLabel"));
    m_progress = new QProgressBar(content);
    m_detail = new QLabel(content);
    m_detail->setObjectName(QStringLiteral("DialogMessageLabel"));
    layout->addWidget(m_message);
    layout->addWidget(m_progress);
    layout->addWidget(m_detail);
    setContentWidget(content);

    buttonBox()->setContentsMargins(margin, margin, margin, margin);
    const QSize buttonSize(QVexStyle::scaledLength(80), QVexStyle::scaledLength(32));
    for (QAbstractButton *button : buttonBox()->buttons()) {
        button->setFixedSize(buttonSize);
        const QSignalBlocker quiet(button);
        button->setText(button->text().toUpper());
    }
    // Ok stays hidden until the file is committed, so the dialog cannot be accepted with this
    // button before that.
    buttonBox()->button(QDialogButtonBox::Ok)->hide();
    setFixedSize(QVexStyle::scaledLength(400), QVexStyle::scaledLength(200));
}

QUpdateDownloadDialog::~QUpdateDownloadDialog()
{
    if (m_reply) {
        // abort() emits finished at once; with the flag set, httpDownloadFinished() takes its
        // quiet branch and opens no message box from a dialog being destroyed.
        m_cancelled = true;
        m_reply->abort();
    }
    dropFile();
}

void QUpdateDownloadDialog::dropFile()
{
    // Not committed, the new file goes with it; what sat at the path stays.
    delete m_file;
    m_file = nullptr;
}

void QUpdateDownloadDialog::showSaveError(const QString &error)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not taken
    // for a placeholder.
    QBorderlessMessageBox::information(
        this, windowTitle(), borderlessTr("Unable to save the file") + QStringLiteral(" %1:\n%2.").arg(m_path, error));
}

void QUpdateDownloadDialog::download(const QUrl &url, const QString &localPath)
{
    m_cancelled = false;
    m_path = localPath;
    m_url = url;
    if (localPath.isEmpty())
        return;
    dropFile();
    // A save file writes where a link at the path points: the link itself
    // is replaced instead, and the old file stays until the new one is whole.
    QFile link(localPath);
    if (QFileInfo(localPath).isSymLink() && !link.remove()) {
        showSaveError(link.errorString());
        return;
    }
    m_file = new QSaveFile(localPath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        // The text is copied first because dropFile() deletes the object that holds it.
        const QString error = m_file->errorString();
        dropFile();
        showSaveError(error);
        return;
    }
    // The reply's signals come from the event loop, so connecting after get() misses none.
    m_reply = m_manager->get(QNetworkRequest(url));
    connect(m_reply.data(), &QNetworkReply::readyRead, this, &QUpdateDownloadDialog::httpReadyRead);
    connect(m_reply.data(), &QNetworkReply::downloadProgress, this, &QUpdateDownloadDialog::updateDownloadProgress);
    connect(m_reply.data(), &QNetworkReply::finished, this, &QUpdateDownloadDialog::httpDownloadFinished);
}

bool QUpdateDownloadDialog::writeFailed() const
{
    return m_file && m_file->error() != QFileDevice::NoError;
}

void QUpdateDownloadDialog::writeOut(const QByteArray &bytes)
{
    // After the first failed write later bytes are discarded: a file with a gap must not go on
    // growing while the abort is pending.
    if (!m_file || writeFailed() || bytes.isEmpty())
        return;
    if (writeWhole(*m_file, bytes.constData(), bytes.size()))
        return;
    // A disk that refused part of the file will not take the rest: the
    // download stops here.
    // Not from inside the reply's own signal: its end comes back here.
    if (m_reply)
        QTimer::singleShot(0, m_reply.data(), &QNetworkReply::abort);
}

void QUpdateDownloadDialog::httpReadyRead()
{
    if (m_file && m_reply)
        writeOut(m_reply->readAll());
}

void QUpdateDownloadDialog::updateDownloadProgress(qint64 received, qint64 total)
{
    // Progress that arrives after a cancel must not overwrite the "Download canceled" text.
    if (m_cancelled)
        return;
    m_message->setText(borderlessTr("Downloading..."));
    // Whole megabytes, rounded down: 5000000 bytes show as 4 MB.
    m_detail->setText(QStringLiteral("%1 MB of %2 MB").arg(received / 1048576).arg(total / 1048576));
    // The maximum goes first, since setValue() ignores a value outside the range. An unknown total
    // comes as -1 and is clamped to 0, and a bar with both ends at 0 shows as busy. Sizes beyond
    // an int are clamped to INT_MAX.
    m_progress->setMaximum(int(qBound<qint64>(0, total, INT_MAX)));
    m_progress->setValue(int(qBound<qint64>(0, received, INT_MAX)));
}

void QUpdateDownloadDialog::httpDownloadFinished()
{
    // The member is cleared before any message box opens, so a reject() from then on finds no
    // reply to abort. The local pointer still frees it, with deleteLater() because this runs
    // inside the reply's own signal.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (m_cancelled) {
        dropFile();
        if (reply)
            reply->deleteLater();
        hide();
        return;
    }
    // Tested before the network error: writeOut() aborts the reply after a failed write, so the
    // reply reports an error as well, but the disk's is the cause to show.
    if (writeFailed()) {
        const QString error = m_file->errorString();
        dropFile();
        showSaveError(error);
    } else if (!reply || reply->error() != QNetworkReply::NoError) {
        dropFile();
        QBorderlessMessageBox::information(this, tr("HTTP"),
                                           borderlessTr("Download failed")
                                               + QStringLiteral(": %1").arg(reply ? reply->errorString() : QString()));
    } else {
        // Takes what is still buffered since the last readyRead. m_reply is null by now, so a
        // write that fails here queues no abort.
        writeOut(reply->readAll());
        if (!m_file || !commitWholeSave(*m_file)) {
            const QString error = m_file ? m_file->errorString() : QString();
            dropFile();
            showSaveError(error);
        } else {
            // The file is committed by now, so this frees only the object and the download stays
            // at m_path.
            dropFile();
            m_message->setText(borderlessTr("Update ready to install."));
            m_detail->clear();
            buttonBox()->button(QDialogButtonBox::Cancel)->hide();
            QPushButton *install = buttonBox()->button(QDialogButtonBox::Ok);
            install->setText(borderlessTr("Install"));
            install->show();
        }
    }
    if (reply)
        reply->deleteLater();
}

void QUpdateDownloadDialog::reject()
{
    m_message->setText(borderlessTr("Download canceled"));
    m_detail->clear();
    // Set before abort(), which runs httpDownloadFinished() before it returns; otherwise the
    // cancel would be reported as a failed download.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
    QDialogBorderless::reject();
}

#include "moc_QUpdateDownloadDialog.cpp"
