/*
 * Collects records of missing files and runs the view that lists and repairs them. Each typed add
 * goes through add(), which creates the record and gives it to the view, its owner from then on,
 * and then sets the one field that says which project object the path belongs to. exec works on
 * what was added before it: it shows the dialog, or lets an installed answer function go through
 * the records without a window.
 */
#include "QtVexBrokenLinkFixerDialog.h"

#include "QTimerLocker.h"

#include "QVexStyle.h"
#include "QtVexBrokenLinkFixerView.h"
#include "QtVexWord.h"
#include "SBrokenLink.h"

#include <QPainter>
#include <QStyleOption>

namespace {

// Built on first use. An empty function means that exec shows the dialog.
QtVexBrokenLinkFixerDialog::Answer &brokenLinkAnswerHook()
{
    static QtVexBrokenLinkFixerDialog::Answer answer;
    return answer;
}

} // namespace

QtVexBrokenLinkFixerDialog::QtVexBrokenLinkFixerDialog(QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Close), m_view(new QtVexBrokenLinkFixerView(this))
{
    setObjectName(QStringLiteral("QtVexBrokenLinkFixerDialog"));
    setContentWidget(m_view);
    setResizable(true);
    setMinimumSize(QVexStyle::scaledLength(375), QVexStyle::scaledLength(275));
    setTitle(QtVexWord::tr("Missing Media Files"));
    connect(m_view, &QtVexBrokenLinkFixerView::closeWindow, this, &QDialog::reject);
}

// The row appears before the caller sets the record's kind, which works because a row reads just
// the name and path.
SBrokenLink *QtVexBrokenLinkFixerDialog::add(const QString &path)
{
    auto *link = new SBrokenLink(path);
    m_view->addBrokenLink(link);
    m_nothingAdded = false;
    return link;
}

void QtVexBrokenLinkFixerDialog::addBackgroundImage(const QString &path)
{
    add(path)->backgroundImage = true;
}

void QtVexBrokenLinkFixerDialog::addTouchControl(const QString &path, CTouchControl *control)
{
    add(path)->touchControl = control;
}

void QtVexBrokenLinkFixerDialog::addEffectParameter(const QString &path, CEffectParameter *parameter)
{
    add(path)->effectParameter = parameter;
}

void QtVexBrokenLinkFixerDialog::addMediaBlock(const QString &path, CSuperSceneTLBlockMedia *block)
{
    add(path)->mediaBlock = block;
}

int QtVexBrokenLinkFixerDialog::exec()
{
    QTimerLocker::checkFreeForQuestion("The broken-link dialog");
    if (const Answer &answer = brokenLinkAnswerHook()) {
        // A copy of the list, because repairChosen removes repaired records from the view's own
        // list and deletes them.
        const QList<SBrokenLink *> links = m_view->brokenLinks();
        for (SBrokenLink *link : links) {
            const QString path = answer(link->path);
            if (!path.isEmpty())
                m_view->repairChosen(link, path);
        }
        // Rejected whatever was repaired, so the result doesn't tell callers whether the project
        // changed.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QVexDialog::exec();
}

void QtVexBrokenLinkFixerDialog::setAnswer(Answer answer)
{
    brokenLinkAnswerHook() = std::move(answer);
}

void QtVexBrokenLinkFixerDialog::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QtVexBrokenLinkFixerDialog.cpp"
