/*
 * Shows a list of named beam selections as a column of checkable buttons and reports what the user
 * does with them. The table keeps two lists, entries and selections, matched by index: refresh()
 * brings them to the same length, and the slots turn sender() back into an index to find the
 * selection meant. Nothing here writes to a selection. A rename changes the text on the button and
 * goes out as a signal, and the next refresh() shows whatever name the selection then has.
 */
#include "QWidgetSelectionTable.h"

#include "CFixtureBeamSelections.h"
#include "CTriggerTarget.h"
#include "QVexApplication.h"
#include "QVexLineEdit.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

QWidgetSelectionTableItem::QWidgetSelectionTableItem(CFixtureBeamSelectionsShow *selection, QWidget *parent)
    : QTMCPushButton(parent, ActionCode)
{
    setObjectName(QStringLiteral("QWidgetSelectionTableItem"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(QVexStyle::scaledLength(10), 0, QVexStyle::scaledLength(10), 0);
    setFixedHeight(QVexStyle::scaledLength(30));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // With this policy a right click emits customContextMenuRequested, which the table answers in
    // onTriggerContextMenu().
    setContextMenuPolicy(Qt::CustomContextMenu);
    setCheckable(true);
    setSelection(selection);
}

QWidgetSelectionTableItem::~QWidgetSelectionTableItem()
{
    // The open editor loses its focus as it goes: that is no rename.
    if (m_renameEditor)
        m_renameEditor->disconnect(this);
}

void QWidgetSelectionTableItem::setSelection(CFixtureBeamSelectionsShow *selection)
{
    m_selection = selection;
    setFullText(selection ? selection->name() : QString());
}

// The whole name is kept apart from the button's text, which elide() may have shortened. Renaming
// and each new elision start from m_fullText.
void QWidgetSelectionTableItem::setFullText(const QString &text)
{
    m_fullText = text;
    elide();
    setToolTip(text);
}

void QWidgetSelectionTableItem::elide()
{
    // If scaledLength(24) is 24, a button 200 wide leaves 176 for the name. The mnemonic flag
    // measures an ampersand as the button draws it, not as a character of its own.
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, width() - QVexStyle::scaledLength(24),
                                     Qt::TextShowMnemonic));
}

void QWidgetSelectionTableItem::resizeEvent(QResizeEvent *event)
{
    QTMCPushButton::resizeEvent(event);
    elide();
    if (m_renameEditor)
        m_renameEditor->setGeometry(rect());
}

// A second call while the editor is open changes nothing, so text already typed stays.
void QWidgetSelectionTableItem::startRename()
{
    if (m_renameEditor)
        return;
    m_renameEditor = new QVexLineEdit(m_fullText, this);
    m_renameEditor->setObjectName(QStringLiteral("QWidgetSelectionTableItem"));
    m_renameEditor->setGeometry(rect());
    m_renameEditor->selectAll();
    m_renameEditor->show();
    m_renameEditor->setFocus();
    connect(m_renameEditor, &QLineEdit::editingFinished, this, &QWidgetSelectionTableItem::finishRename);
}

void QWidgetSelectionTableItem::finishRename()
{
    QVexLineEdit *editor = m_renameEditor;
    if (!editor)
        return;
    // A focus loss follows the Enter that ended the edit: the editor is
    // taken away once.
    m_renameEditor = nullptr;
    const QString text = editor->text();
    setFullText(text);
    // This runs inside a signal of the editor itself, so deletion has to wait for the event loop.
    editor->deleteLater();
    // Emitted last: if a listener calls refresh(), setSelection() puts the selection's own name
    // over the typed text.
    emit itemRenamed(text);
}

QWidgetSelectionTable::QWidgetSelectionTable(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QWidgetSelectionTable"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(QVexStyle::scaledLength(2));
    m_layout->setAlignment(Qt::AlignTop);
    m_group = new QButtonGroup(this);
    // A button group is exclusive by default; switched off, several entries can be checked at
    // once.
    m_group->setExclusive(false);
}

QWidgetSelectionTable::~QWidgetSelectionTable()
{
    // Entries outlive this part of the table while QWidget deletes them.
    for (QWidgetSelectionTableItem *entry : qAsConst(m_entries))
        entry->disconnect(this);
}

// Copies the pointers, not the selections. They must stay valid until the next list is set, since
// each refresh() reads their names.
void QWidgetSelectionTable::setSelections(const QList<CFixtureBeamSelectionsShow *> &selections)
{
    m_selections = selections;
    refresh();
}

void QWidgetSelectionTable::OnUpdateView()
{
    refresh();
}

// Reuses entries by position, then appends or removes the difference. With 3 selections and 5
// entries, indexes 0 to 2 are updated, then the entry at 3 is removed twice: stepping i back keeps
// it at 3 while the list shrinks under it.
void QWidgetSelectionTable::refresh()
{
    for (int i = 0; i < qMax(m_selections.size(), m_entries.size()); ++i) {
        if (i < m_selections.size() && i < m_entries.size()) {
            m_entries.at(i)->setSelection(m_selections.at(i));
            m_entries.at(i)->setActionTarget(CTriggerTarget::fromIndex(i, CTriggerTarget::Selection));
        } else if (i < m_selections.size()) {
            addEntry(m_selections.at(i));
        } else {
            removeEntry(i);
            --i;
        }
    }
    update();
}

void QWidgetSelectionTable::addEntry(CFixtureBeamSelectionsShow *selection)
{
    auto *entry = new QWidgetSelectionTableItem(selection, this);
    m_entries.append(entry);
    m_layout->addWidget(entry);
    connect(entry, &QPushButton::clicked, this, &QWidgetSelectionTable::onItemPressed);
    connect(entry, &QWidget::customContextMenuRequested, this, &QWidgetSelectionTable::onTriggerContextMenu);
    connect(entry, &QWidgetSelectionTableItem::itemRenamed, this, &QWidgetSelectionTable::onRenameItem);
    m_group->addButton(entry);
}

// Also reached while a signal of the entry is running, if its listener refreshes the table, hence
// the deferred deletion. Hiding it keeps it off the screen until then, and once out of m_entries
// it is no longer found by the slots.
void QWidgetSelectionTable::removeEntry(int i)
{
    QWidgetSelectionTableItem *entry = m_entries.takeAt(i);
    m_group->removeButton(entry);
    m_layout->removeWidget(entry);
    entry->hide();
    entry->deleteLater();
}

void QWidgetSelectionTable::onItemPressed()
{
    // Without a table entry as sender the cast gives null, indexOf() gives -1 and nothing is
    // emitted.
    const int i = m_entries.indexOf(qobject_cast<QWidgetSelectionTableItem *>(sender()));
    if (i >= 0 && i < m_selections.size())
        emit selectionChanged(m_selections.at(i));
}

void QWidgetSelectionTable::onRenameItem(QString text)
{
    const int i = m_entries.indexOf(qobject_cast<QWidgetSelectionTableItem *>(sender()));
    if (i >= 0 && i < m_selections.size())
        emit renameSelectionGroup(m_selections.at(i), text);
}

// Without an application, a main window or the property the answer is false: an unset property
// converts to 0.
bool QWidgetSelectionTable::editLocked()
{
    const QVexApplication *app = QVexApplication::instance();
    const QWidget *window = app ? app->mainWindow() : nullptr;
    return window && window->property("lockIndex").toInt() != 0;
}

void QWidgetSelectionTable::onTriggerContextMenu(QPoint pos)
{
    auto *entry = qobject_cast<QWidgetSelectionTableItem *>(sender());
    if (editLocked() || !m_entries.contains(entry))
        return;
    auto *menu = new QMenu(QtVexWord::tr("General"), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(QtVexWord::tr("Delete"));
    QAction *rename = menu->addAction(QtVexWord::tr("Rename"));
    // Blocks until the menu closes. Dismissing it gives null, which matches neither action.
    QAction *chosen = menu->exec(entry->mapToGlobal(pos));
    if (chosen == remove)
        emit deleteSelectionGroup(entry->selection());
    else if (chosen == rename)
        entry->startRename();
}

// A plain QWidget subclass shows a style sheet's background only if it draws PE_Widget itself.
void QWidgetSelectionTable::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
