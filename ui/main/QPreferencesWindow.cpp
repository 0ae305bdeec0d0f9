/*
 * Builds the settings dialog: a list of page names on the left and, on the right, page widgets
 * sharing one layout, of which onSelectionChanged() shows the one whose index equals the selected
 * row. The constructor creates the pages in list order, connects the selection and only then
 * selects the opening page, so the same handler also sets up the first view. Language, ratio,
 * remote and live edit settings are stored in QGlobalIni as soon as they change, while the two
 * startup boxes wait for accept(), which reject() also leads to. The destructor hands the page
 * number to the main window, so the next dialog can open where this one was left.
 */
#include "QPreferencesWindow.h"

#include "BpmManager.h"
#include "CMidiManager.h"
#include "CZentrova5Project.h"
#include "QCustomComboBox.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QGroupBoxWidget.h"
#include "QPreferencesDeviceWidget.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QZentrova5MainWindow.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexWord.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QHostInfo>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

namespace {

// Both keys lie under "StartupPreferences", the name that onResetDialogButtonClicked() removes.
const QString kPreferencesLoadPrevious = QStringLiteral("StartupPreferences/LoadPrevious");
const QString kPreferencesTouchFullScreen = QStringLiteral("StartupPreferences/TouchFullScreen");
// Unscaled; the addRow helpers pass it through preferencesScaled() before setting it on a control.
constexpr int kPreferencesControlWidth = 364;
// Language numbers as QtVexWord counts them. They have gaps, so a combo row is not a language
// number: row 3 stands for 4 and row 4 for 10. The number travels as item data.
const int kPreferencesLanguages[] = {0, 1, 3, 4, 10};
// Factors, not percentages: the factor is what gets stored, and the label is computed from it.
const double kPreferencesRatios[] = {0.75, 1, 1.1, 1.25, 1.5, 1.75, 2};

int preferencesScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// A function rather than a constant, so that tr() runs when the message is shown.
QString preferencesRestartText()
{
    return QtVexWord::tr("Changes will be applied after software restart.");
}

} // namespace

// A negative page means "where the user was last", as remembered by the main window; any other
// value is a row of the page list.
QPreferencesWindow::QPreferencesWindow(QWidget *parent, int page)
    : QVexDialog(parent, QDialogButtonBox::Close), m_pageList(new QListView), m_pageNames(new QStringListModel(this)),
      m_contentWidget(new QWidget)
{
    setObjectName(QStringLiteral("PreferencesWindow"));
    setTitle(QtVexWord::tr("Settings").toUpper());
    // The window deletes itself once closed, so it has to live on the heap and callers must not
    // keep using their pointer. The deletion also runs the destructor, which saves the page
    // number.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *holder = new QWidget(this);
    auto *top = new QHBoxLayout(holder);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    m_pageList->setParent(holder);
    m_pageList->setContentsMargins(0, 0, 0, 0);
    m_pageList->setFixedWidth(preferencesScaled(150));
    m_pageList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The row order is a contract: onSelectionChanged() uses the row as an index into m_pages and
    // tests for row 2 by number. A new name needs its page created at the same position below.
    m_pageNames->setStringList({QtVexWord::tr("General"), QtVexWord::tr("Devices"), QtVexWord::tr("MIDI / Audio / BPM"),
                                QtVexWord::tr("OSC"), QtVexWord::tr("Project")});
    m_pageList->setModel(m_pageNames);
    top->addWidget(m_pageList);
    m_contentWidget->setParent(holder);
    m_contentWidget->setObjectName(QStringLiteral("PreferencesContentWidget"));
    m_contentLayout = new QVBoxLayout(m_contentWidget);
    m_contentLayout->setContentsMargins(preferencesScaled(2), 0, 0, preferencesScaled(2));
    m_contentLayout->setSpacing(preferencesScaled(1));
    top->addWidget(m_contentWidget);
    setContentWidget(holder);

    // Each page is appended to m_pages as it is created, so these calls must stay in the order of
    // the names above.
    createGeneralPage();
    createDevicesPage();
    createMidiAudioBpmPage();
    createOscPage();
    createProjectPage();
    refreshMidiDevices();
    refreshAudioDevices();

    setFixedDialogSize(QSize(preferencesScaled(800), preferencesScaled(600)));
    // Keeps the layout from imposing its own size limits on the dialog, so that the fixed size set
    // just before holds whatever the pages ask for.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetNoConstraint);

    // Has to follow setModel(), which installs the selection model used here, and has to precede
    // setCurrentIndex() below, whose selection change hides all pages but the opening one.
    connect(m_pageList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QPreferencesWindow::onSelectionChanged);
    // With this window as the receiver, Qt drops the connection when the window is destroyed, so
    // the longer-lived sender needs no explicit disconnect.
    if (CMidiManager *midi = CMidiManager::instance())
        connect(midi, &CMidiManager::deviceListChanged, this, &QPreferencesWindow::onMidiDeviceListChanged);
    if (BpmManager *tempo = BpmManager::instance())
        connect(tempo, &BpmManager::bpmSourceChanged, this, &QPreferencesWindow::onBpmManagerSourceChanged);

    QZentrova5MainWindow *main = mainWindow();
    // Without a main window to ask, a negative page falls back to 0. The clamp in the next line
    // keeps the index within the list: a page of 99 opens the last one.
    const int start = page >= 0 ? page : (main ? main->preferencesPage() : 0);
    m_pageList->setCurrentIndex(m_pageNames->index(qBound(0, start, pageCount - 1)));
}

QPreferencesWindow::~QPreferencesWindow()
{
    // Runs however the window goes away, and the constructor reads the number back through
    // preferencesPage().
    if (QZentrova5MainWindow *main = mainWindow())
        main->setPreferencesPage(m_currentPage);
}

QZentrova5MainWindow *QPreferencesWindow::mainWindow() const
{
    // The nearest main window among the ancestors wins; the application's own is asked only when
    // the dialog was opened without such a parent. The result can still be null, so callers check
    // it.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *main = qobject_cast<QZentrova5MainWindow *>(widget))
            return main;
    }
    QVexApplication *app = QVexApplication::instance();
    return app ? qobject_cast<QZentrova5MainWindow *>(app->mainWindow()) : nullptr;
}

QWidget *QPreferencesWindow::addPage()
{
    auto *page = new QWidget(this);
    // The position in this list is the page's number. The layout below moves the page from the
    // dialog to the content widget, which then owns it.
    m_pages.append(page);
    m_contentLayout->addWidget(page, 0);
    return page;
}

void QPreferencesWindow::accept()
{
    {
        // The inner block ends the life of the settings object before the base class goes on to
        // close the dialog.
        QGlobalIni settings;
        settings.setValue(kPreferencesLoadPrevious, m_loadLastFile->checkState() != Qt::Unchecked);
        settings.setValue(kPreferencesTouchFullScreen, m_touchFullScreen->checkState() != Qt::Unchecked);
    }
    QVexDialog::accept();
}

void QPreferencesWindow::reject()
{
    // The window has no way to discard: every way of closing keeps.
    accept();
}

void QPreferencesWindow::onSelectionChanged(const QItemSelection &selected)
{
    if (selected.isEmpty()) {
        // A Ctrl+click took the current row away: the page stays, and the
        // list shows it again.
        m_pageList->selectionModel()->select(m_pageNames->index(m_currentPage), QItemSelectionModel::Select);
        // The select() above has already called this handler again, with the row as its selection,
        // so the page is dealt with by now.
        return;
    }
    for (QWidget *page : qAsConst(m_pages))
        page->hide();
    // The list shows one row per page, so the top row of the first selected range is the page
    // number. It is set before the refreshes and is what the destructor saves.
    m_currentPage = selected.first().top();
    if (m_currentPage == 2) {
        // Devices come and go while the window is closed or on another page.
        refreshMidiDevices();
        refreshAudioDevices();
    }
    // value() yields null for a number without a page, in which case nothing is shown.
    if (QWidget *page = m_pages.value(m_currentPage, nullptr))
        page->show();
}

// --- General -----------------------------------------------------------------------------

void QPreferencesWindow::createGeneralPage()
{
    QWidget *page = addPage();
    auto *pageBox = new QVBoxLayout(page);
    pageBox->setContentsMargins(0, 0, 0, 0);
    pageBox->setSpacing(1);

    auto *options = new QGroupBoxWidget(QtVexWord::tr("Options"), page);
    auto *optionsContent = new QWidget(options);
    auto *rows = new QVBoxLayout(optionsContent);
    // Puts a caption and a control of fixed width on one line. The label is translated first and
    // the colon added afterwards, so the translation key is the bare text.
    const auto addRow = [optionsContent, rows](const char *label, QWidget *control) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        auto *caption = new QLabel(QtVexWord::tr(label) + QLatin1Char(':'), optionsContent);
        caption->setObjectName(QStringLiteral("PreferencesLabel"));
        row->addWidget(caption);
        control->setFixedWidth(preferencesScaled(kPreferencesControlWidth));
        row->addWidget(control);
        rows->addLayout(row);
    };

    QGlobalIni settings;
    m_languageCombo = new QCustomComboBox(optionsContent);
    m_languageCombo->setObjectName(QStringLiteral("PreferencesComboBox"));
    {
        const QSignalBlocker quiet(m_languageCombo);
        const QtVexWord *words = QtVexWord::instance();
        const int current = words ? words->getLanguage() : -1;
        for (int language : kPreferencesLanguages) {
            m_languageCombo->addItem(QtVexWord::getNameOfLanguage(language), language);
            // The first item added to an empty combo box becomes current by itself, which the
            // second test allows for. With language 3, row 0 is current until the third item
            // arrives, and count() - 1 then selects row 2. A language outside the list leaves row
            // 0 shown.
            if (language == current && m_languageCombo->currentData().toInt() != current)
                m_languageCombo->setCurrentIndex(m_languageCombo->count() - 1);
        }
    }
    addRow("Language", m_languageCombo);

    m_ratioCombo = new QCustomComboBox(optionsContent);
    m_ratioCombo->setObjectName(QStringLiteral("PreferencesComboBox"));
    {
        const QSignalBlocker quiet(m_ratioCombo);
        const double ratio = settings.value(QStringLiteral("ratio"), 1.0).toDouble();
        for (double value : kPreferencesRatios)
            m_ratioCombo->addItem(QStringLiteral("%1%").arg(qRound(value * 100)), value);
        // findData() compares the stored factor with the item data, not with the label: 1.1 finds
        // the entry labelled 110%. A factor that is not in the list gives -1, and the box then has
        // no current entry.
        m_ratioCombo->setCurrentIndex(m_ratioCombo->findData(ratio));
    }
    addRow("Display Ratio", m_ratioCombo);

    m_remoteName = new QLineEdit(optionsContent);
    m_remoteName->setObjectName(QStringLiteral("PreferencesLineEdit"));
    // The host name stands in only while no name was ever stored; a name stored as empty stays
    // empty.
    m_remoteName->setText(settings.contains(QStringLiteral("remoteName"))
                              ? settings.value(QStringLiteral("remoteName")).toString()
                              : QHostInfo::localHostName());
    addRow("Remote Instance Name", m_remoteName);
    // Opens the discovery and request ports of the remote app to the
    // network: off until the user asks for it.
    m_remoteServer = new QCheckBox(QtVexWord::tr("Remote App Server"), optionsContent);
    m_remoteServer->setObjectName(QStringLiteral("DialogMessageCheckBox"));
    m_remoteServer->setToolTip(QtVexWord::tr("Answers the remote app on UDP port 2430 and TCP port 2431"));
    m_remoteServer->setChecked(QZentrovaRemoteManager::enabledInSettings());
    rows->addWidget(m_remoteServer);

    rows->addSpacing(10);
    auto *lockEdit = new QCheckBox(QtVexWord::tr("Lock Edit Mode"), optionsContent);
    lockEdit->setObjectName(QStringLiteral("DialogMessageCheckBox"));
    QZentrova5MainWindow *main = mainWindow();
    // Shows the main window's present state, and stays unchecked when there is no main window.
    lockEdit->setChecked(main && main->lockEditMode());
    rows->addWidget(lockEdit);

    rows->addSpacing(5);
    rows->addStretch();
    m_resetButton = new QPushButton(QtVexWord::tr("Reset 'Do not show again' messages"), optionsContent);
    m_resetButton->setObjectName(QStringLiteral("PreferenceButton"));
    m_resetButton->setCheckable(false);
    rows->addWidget(m_resetButton, 0, Qt::AlignLeft);
    options->setWidget(optionsContent);
    pageBox->addWidget(options, 1);

    auto *startup = new QGroupBoxWidget(QtVexWord::tr("Startup"), page);
    auto *startupContent = new QWidget(startup);
    auto *grid = new QGridLayout(startupContent);
    m_loadLastFile = new QCheckBox(QtVexWord::tr("Load the last file"), startupContent);
    m_loadLastFile->setObjectName(QStringLiteral("DialogMessageCheckBox"));
    m_loadLastFile->setChecked(settings.value(kPreferencesLoadPrevious, false).toBool());
    m_touchFullScreen = new QCheckBox(QtVexWord::tr("Open Touch mode in full screen"), startupContent);
    m_touchFullScreen->setObjectName(QStringLiteral("DialogMessageCheckBox"));
    m_touchFullScreen->setChecked(settings.value(kPreferencesTouchFullScreen, false).toBool());
    grid->addWidget(m_loadLastFile, 0, 0);
    grid->addWidget(m_touchFullScreen, 1, 0);
    startup->setWidget(startupContent);
    pageBox->addWidget(startup, 1);

    // Connected only after the controls hold their stored values. Earlier, filling them could
    // write settings back and bring up the restart messages.
    connect(m_languageCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QPreferencesWindow::onLanguageChanged);
    connect(m_ratioCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QPreferencesWindow::onRatioChanged);
    connect(m_remoteName, &QLineEdit::editingFinished, this, &QPreferencesWindow::onRemoteNameEdited);
    connect(m_remoteServer, &QCheckBox::toggled, this, &QPreferencesWindow::onRemoteServerToggled);
    connect(lockEdit, &QCheckBox::stateChanged, this, &QPreferencesWindow::onLockEditChanged);
    connect(m_resetButton, &QPushButton::clicked, this, &QPreferencesWindow::onResetDialogButtonClicked);
}

void QPreferencesWindow::onLanguageChanged(int row)
{
    // Stores the language number from the item data, not the row: choosing row 4 writes 10.
    QGlobalIni().setValue(QStringLiteral("language"), m_languageCombo->itemData(row).toInt());
    QDialogMessage::informationToMainWindow(QtVexWord::tr("Language changed"), preferencesRestartText());
}

void QPreferencesWindow::onRatioChanged(int row)
{
    QGlobalIni().setValue(QStringLiteral("ratio"), m_ratioCombo->itemData(row).toDouble());
    QDialogMessage::informationToMainWindow(QtVexWord::tr("Ratio changed"), preferencesRestartText());
}

void QPreferencesWindow::onRemoteNameEdited()
{
    // The message takes the focus, which would finish the edit again.
    const QSignalBlocker quiet(m_remoteName);
    QGlobalIni ini;
    // A name alone would switch the server on at the next start.
    if (!ini.contains(QZentrovaRemoteManager::kRemoteEnabledKey))
        ini.setValue(QZentrovaRemoteManager::kRemoteEnabledKey, m_remoteServer->isChecked());
    ini.setValue(QStringLiteral("remoteName"), m_remoteName->text());
    QDialogMessage::informationToMainWindow(QtVexWord::tr("Warning"), preferencesRestartText());
}

void QPreferencesWindow::onRemoteServerToggled(bool on)
{
    // Stored even when no manager exists to be switched. With one, the server follows at once, so
    // no restart message is needed here, unlike for the name.
    QGlobalIni().setValue(QZentrovaRemoteManager::kRemoteEnabledKey, on);
    if (QZentrovaRemoteManager *remote = QZentrovaRemoteManager::instance())
        remote->setServerEnabled(on);
}

void QPreferencesWindow::onLockEditChanged(int state)
{
    // Goes straight to the main window; nothing is written to the settings here.
    if (QZentrova5MainWindow *main = mainWindow())
        main->setLockEditMode(state == Qt::Checked);
}

void QPreferencesWindow::onResetDialogButtonClicked()
{
    {
        QGlobalIni settings;
        // The two startup boxes keep their state on screen, and accept() writes both values again
        // when the window closes.
        settings.remove(QStringLiteral("StartupPreferences"));
        settings.remove(QStringLiteral("device"));
    }
    QDialogMessage::informationToMainWindow(QtVexWord::tr("Reset warnings"), QtVexWord::tr("All warnings have been reset."));
}

// --- Devices ----------------------------------------------------------------------------

void QPreferencesWindow::createDevicesPage()
{
    // Does the work of addPage() by hand, because this page is a widget class that builds its own
    // content. It must still be appended to m_pages to get its number.
    auto *page = new QPreferencesDeviceWidget(this);
    m_pages.append(page);
    m_contentLayout->addWidget(page, 0);
}

// --- Project -----------------------------------------------------------------------------

void QPreferencesWindow::createProjectPage()
{
    QWidget *page = addPage();
    auto *pageBox = new QVBoxLayout(page);
    pageBox->setContentsMargins(0, 0, 0, 0);
    pageBox->setSpacing(1);
    auto *group = new QGroupBoxWidget(QtVexWord::tr("LIVE EDIT"), page);
    auto *content = new QWidget(group);
    auto *rows = new QVBoxLayout(content);
    rows->setSpacing(6);
    // Returns the new combo box so that the caller can fill it; caption and width follow the rows
    // of the general page.
    const auto addRow = [content, rows](const char *label) {
        auto *row = new QHBoxLayout;
        auto *caption = new QLabel(QtVexWord::tr(label) + QLatin1Char(':'), content);
        caption->setObjectName(QStringLiteral("PreferencesLabel"));
        auto *combo = new QCustomComboBox(content);
        combo->setObjectName(QStringLiteral("PreferencesComboBox"));
        combo->setFixedWidth(preferencesScaled(kPreferencesControlWidth));
        row->addWidget(caption);
        row->addWidget(combo);
        rows->addLayout(row);
        return combo;
    };

    CZentrova5Project *project = CZentrova5Project::instance();
    QComboBox *priority = addRow("Live Edit priority");
    for (const char *text : {"Highest", "High", "Normal", "Low", "Lowest"})
        priority->addItem(QtVexWord::tr(text));
    // The list runs from highest to lowest while the project counts upwards, so the row is 4 minus
    // the priority: priority 4 is row 0 (Highest) and priority 0 is row 4 (Lowest). Without a
    // project, row 1 (High) is shown.
    priority->setCurrentIndex(project ? 4 - project->liveEditPriority() : 1);

    QComboBox *option = addRow("Live Edit");
    for (const char *text : {"Always keep live edit data", "Reset live edit when new scene is triggered"}) {
        option->addItem(QtVexWord::tr(text));
        option->setItemData(option->count() - 1, QtVexWord::tr(text), Qt::ToolTipRole);
    }
    // Here the row is the value itself, with no reversal: 0 keeps the live edit data and 1 resets
    // it when a new scene is triggered.
    option->setCurrentIndex(project ? project->liveEditOptions() : 0);
    option->setToolTip(option->currentText());
    rows->addStretch();
    group->setWidget(content);
    pageBox->addWidget(group, 1);

    // The engine cycle reads both values on its own thread.
    connect(priority, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [](int row) {
        // Looked up at each change instead of captured, so the value goes to whichever project is
        // current at that moment.
        if (CZentrova5Project *current = CZentrova5Project::instance()) {
            // Lives only to the end of this block, so the settings write below happens after it is
            // gone.
            QTimerLocker engine("QPreferencesWindow::liveEditPriority");
            current->setLiveEditPriority(4 - row);
        }
        // The same reversal as when the list was filled: row 1 is stored as 3. The setting is
        // written even when there is no project.
        QGlobalIni().setValue(QStringLiteral("Project/LiveEditPriority"), 4 - row);
    });
    connect(option, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [](int row) {
        if (CZentrova5Project *current = CZentrova5Project::instance()) {
            QTimerLocker engine("QPreferencesWindow::liveEditOptions");
            current->setLiveEditOptions(row);
        }
        QGlobalIni().setValue(QStringLiteral("Project/LiveEditOptions"), row);
    });
}
