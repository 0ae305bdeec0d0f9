/*
 * Holds the full path of a chosen file while showing only its name, with the path as tool tip. A
 * path set by the owner and one picked in the dialog both go through setFileName, which refreshes
 * the label; only the dialog reports a change.
 */
#include "QOpenFileWidget.h"

#include "QElideLabel.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>

QOpenFileWidget::QOpenFileWidget(QWidget *parent)
    : QWidget(parent)
    , m_button(new QPushButton(QStringLiteral("..."), this))
    , m_label(new QElideLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignRight);
    layout->setContentsMargins(0, 0, 0, 0);
    const int side = QVexStyle::scaledLength(20);
    m_button->setFixedSize(side, side);
    connect(m_button, &QPushButton::clicked, this, &QOpenFileWidget::openFile);
    m_label->setObjectName(QStringLiteral("OpenFileLabel"));
    m_label->setElideMode(Qt::ElideRight);
    layout->addWidget(m_label);
    layout->addWidget(m_button);
    updateLabel();
}

void QOpenFileWidget::setFileName(const QString &fileName)
{
    m_fileName = fileName;
    updateLabel();
}

void QOpenFileWidget::updateLabel()
{
    if (m_fileName.isEmpty()) {
        m_label->setText(QtVexWord::tr("No file selected"));
        m_label->setToolTip(QString());
        return;
    }
    m_label->setText(QFileInfo(m_fileName).fileName());
    m_label->setToolTip(m_fileName);
}

void QOpenFileWidget::openFile()
{
    // For /a/b/c.mp4 the dialog opens in /a/b; with no file chosen yet it opens in the home
    // folder.
    const QString folder =
        m_fileName.isEmpty() ? QDir::homePath() : QFileInfo(m_fileName).absoluteDir().absolutePath();
    const QString chosen =
        QFileDialog::getOpenFileName(nullptr, QtVexWord::tr("Open multimedia file"), folder, m_filter);
    // A cancelled dialog returns an empty string, so the earlier file stays and nothing is
    // emitted.
    if (chosen.isEmpty())
        return;
    // Stored before the signal, so a receiver that calls fileName() gets the new path.
    setFileName(chosen);
    emit valueChanged(chosen);
}
