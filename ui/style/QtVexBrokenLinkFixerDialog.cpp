#include "QtVexBrokenLinkFixerDialog.h"

#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QtVexBrokenLinkFixerDialog::Answer &answerHook()
{
    static QtVexBrokenLinkFixerDialog::Answer answer;
    return answer;
}

} // namespace

QtVexBrokenLinkFixerDialog::QtVexBrokenLinkFixerDialog(QWidget *parent) : QVexDialog(parent)
{
    setObjectName(QStringLiteral("QtVexBrokenLinkFixerDialog"));
    setTitle(QtVexWord::tr("Missing media files"));

    auto *layout = new QVBoxLayout;
    // The dialog base leaves its content flush with the frame: the page
    // keeps its text and buttons off the edges itself.
    const int margin = QVexStyle::scaledLength(12);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(QVexStyle::scaledLength(8));
    auto *hint = new QLabel(QtVexWord::tr("These files could not be found. Select one and locate it."), this);
    hint->setObjectName(QStringLiteral("DialogMessageLabel"));
    layout->addWidget(hint);
    m_list = new QListWidget(this);
    layout->addWidget(m_list);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton *locateButton = buttons->addButton(QtVexWord::tr("Locate..."), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    setContentLayout(layout);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(locateButton, &QPushButton::clicked, this, [this] { locate(m_list->currentRow()); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { locate(m_list->row(item)); });
}

void QtVexBrokenLinkFixerDialog::addLink(const QString &missingPath, Relink relink)
{
    m_links.append({missingPath, std::move(relink)});
    m_list->addItem(missingPath);
}

int QtVexBrokenLinkFixerDialog::exec()
{
    if (const Answer &answer = answerHook()) {
        for (int row = 0; row < m_links.size(); ++row) {
            const QString path = answer(m_links.at(row).path);
            if (!path.isEmpty())
                relink(row, path);
        }
        setResult(QDialog::Accepted);
        return QDialog::Accepted;
    }
    return QVexDialog::exec();
}

void QtVexBrokenLinkFixerDialog::setAnswer(Answer answer)
{
    answerHook() = std::move(answer);
}

void QtVexBrokenLinkFixerDialog::locate(int row)
{
    if (row < 0 || row >= m_links.size())
        return;
    const QFileInfo missing(m_links.at(row).path);
    const QString path = QFileDialog::getOpenFileName(this, QtVexWord::tr("Locate %1").arg(missing.fileName()));
    if (!path.isEmpty())
        relink(row, path);
}

void QtVexBrokenLinkFixerDialog::relink(int row, const QString &path)
{
    Link &link = m_links[row];
    if (link.relink)
        link.relink(path);
    link.path = path;
    if (QListWidgetItem *item = m_list->item(row))
        item->setText(path);
}

#include "moc_QtVexBrokenLinkFixerDialog.cpp"
