/*
 * Shows the DMX address, patch state, pan and tilt inversion and filter color of the selected
 * fixtures, and turns edits into undo commands. Node and project events maintain m_fixtures, and
 * updateFromSelection fills the controls from its last entry or hides the panel when it is empty.
 * Edits go the other way and reach all listed fixtures: addresses as one command per fixture
 * inside a group, the other settings as a single command over the list. Signals are blocked while
 * the controls are filled, so that showing a fixture does not count as editing it.
 */
#include "CPropertiesFixtures.h"

#include "CFPXFixture.h"
#include "CFloatSpinBox.h"
#include "CGizmo.h"
#include "CKoFixture.h"
#include "CKoProject.h"
#include "ChangeFixtureSettingsCommand.h"
#include "ILogger.h"
#include "Ko2_MainWindowBase.h"
#include "Ko_Buttons.h"
#include "QElideLabel.h"
#include "QVexUndoCommand.h"
#include "QtVexWord.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *CPropertiesFixtures_separator(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("horSep"));
    line->setFixedHeight(2);
    return line;
}

QLabel *CPropertiesFixtures_header(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("gpbLabelHeader"));
    return label;
}

// Sets the box up for a single value. The caller blocks the box's signals first, otherwise
// setValue would come back as an address change.
void CPropertiesFixtures_show(CFloatSpinBox *box, int value)
{
    box->multipleValues = false;
    box->referenceValue = float(value);
    box->setValue(value);
}

} // namespace

// Builds the rows, fills them from the current selection and only then connects the signals, so
// the first fill cannot push an undo command.
CPropertiesFixtures::CPropertiesFixtures(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CPropertiesFixtures"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 0, 20, 0);
    layout->setSpacing(8);

    auto *nameRow = new QHBoxLayout;
    m_fixtureLabel = new QElideLabel(this);
    m_fixtureLabel->setObjectName(QStringLiteral("gpbLabelHeader"));
    m_buddyLabel = new QElideLabel(this);
    m_fixtureLabel->setBuddy(m_buddyLabel);
    nameRow->addWidget(m_fixtureLabel);
    nameRow->addWidget(m_buddyLabel);
    layout->addLayout(nameRow);
    layout->addWidget(CPropertiesFixtures_separator(this));

    m_patched = new QCheckBox(this);
    m_patched->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(m_patched);

    auto *addressRows = new QVBoxLayout;
    auto *universeRow = new QHBoxLayout;
    m_universeLabel = CPropertiesFixtures_header(QString(), this);
    m_universe = new CFloatSpinBox(this, 1.0f, 1.0f, float(CFixtureAddr::universeCount()));
    m_universeLabel->setBuddy(m_universe);
    universeRow->addWidget(m_universeLabel);
    universeRow->addWidget(m_universe);
    auto *addressRow = new QHBoxLayout;
    m_addressLabel = CPropertiesFixtures_header(QString(), this);
    // A DMX universe has 512 channels, counted from 1.
    m_address = new CFloatSpinBox(this, 1.0f, 1.0f, 512.0f);
    m_addressLabel->setBuddy(m_address);
    addressRow->addWidget(m_addressLabel);
    addressRow->addWidget(m_address);
    addressRows->addLayout(universeRow);
    addressRows->addLayout(addressRow);
    layout->addLayout(addressRows);
    layout->addWidget(CPropertiesFixtures_separator(this));

    auto *invertRow = new QHBoxLayout;
    m_invertPan = new QCheckBox(this);
    m_invertPan->setLayoutDirection(Qt::LeftToRight);
    m_invertTilt = new QCheckBox(this);
    m_invertTilt->setLayoutDirection(Qt::LeftToRight);
    invertRow->addWidget(m_invertPan);
    invertRow->addWidget(m_invertTilt);
    layout->addLayout(invertRow);
    layout->addWidget(CPropertiesFixtures_separator(this));

    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(CPropertiesFixtures_header(QtVexWord::tr("Filter Color"), this));
    m_colorButton = new QPushButton(this);
    m_colorButton->setObjectName(QStringLiteral("filterColor"));
    colorRow->addWidget(m_colorButton);
    m_colorReset = makeIconicButton(0xE9DA, 0, QSize(16, 16), this, false);
    colorRow->addWidget(m_colorReset);
    layout->addLayout(colorRow);
    layout->addStretch(1);

    // The current project if there is one: asking CKoProject::instance would
    // make one and drop a controller's show that shares the process.
    refill(dynamic_cast<CKoProject *>(CShow::instance()));
    updateFromSelection();
    connect(m_address, QOverload<float, bool>::of(&CFloatSpinBox::valueChanged), this,
            &CPropertiesFixtures::OnAddressChanged);
    connect(m_universe, QOverload<float, bool>::of(&CFloatSpinBox::valueChanged), this,
            &CPropertiesFixtures::OnUniversChanged);
    connect(m_patched, &QCheckBox::stateChanged, this, &CPropertiesFixtures::onCheckPatched);
    connect(m_invertPan, &QCheckBox::stateChanged, this, &CPropertiesFixtures::onCheckPanInvert);
    connect(m_invertTilt, &QCheckBox::stateChanged, this, &CPropertiesFixtures::onCheckTiltInvert);
    connect(m_colorButton, &QAbstractButton::clicked, this, &CPropertiesFixtures::onFilterColor);
    connect(m_colorReset, &QAbstractButton::clicked, this, &CPropertiesFixtures::onFilterColorReset);
    // updateFromSelection may have shown the panel already; it starts hidden all the same, until a
    // later event refreshes it.
    hide();
    // The labels and check boxes were made without text and get it here.
    retranslate();
}

// Maps a selected object to the fixture it stands for: itself, or the owner if it is a part. Null
// comes back for a null object and for one without a fixture.
CKoFixture *CPropertiesFixtures::fixtureOf(CKoObject *object)
{
    if (!object)
        return nullptr;
    if (object->type() == CKoObject::FixtureType)
        return dynamic_cast<CKoFixture *>(object);
    return object->ownerFixture();
}

void CPropertiesFixtures::retranslate()
{
    m_universeLabel->setText(QtVexWord::tr("DMX universe"));
    m_addressLabel->setText(QtVexWord::tr("DMX address"));
    m_patched->setText(QtVexWord::tr("Is Patched"));
    m_invertPan->setText(QtVexWord::tr("Invert Pan"));
    m_invertTilt->setText(QtVexWord::tr("Invert Tilt"));
}

// Selecting several parts of one fixture gives one entry, so changeAddresses makes one command for
// it. A fixture already listed keeps its place and does not become the one shown.
void CPropertiesFixtures::addFixture(CKoFixture *fixture)
{
    if (fixture && !m_fixtures.contains(fixture))
        m_fixtures.append(fixture);
}

// The list is emptied first, so without a project no fixture of the former one remains. Objects
// that belong to no fixture are skipped by addFixture.
void CPropertiesFixtures::refill(CKoProject *project)
{
    m_fixtures.clear();
    if (!project)
        return;
    for (CKoObject *object : project->selection())
        addFixture(fixtureOf(object));
}

CKoFixture *CPropertiesFixtures::lastFixture() const
{
    return m_fixtures.isEmpty() ? nullptr : m_fixtures.last();
}

// Shows the last fixture of the list, which stands for the whole selection; differing values of
// the others are not shown.
void CPropertiesFixtures::updateFromSelection()
{
    const QList<CKoFixture *> fixtures = m_fixtures;
    if (fixtures.isEmpty()) {
        hide();
        return;
    }
    CKoFixture *fixture = fixtures.last();
    ILogger::logFormatted(LogLevel::Debug, "Fixture properties of %d:%d", int(fixture->dmxAddr().universe),
                          int(fixture->dmxAddr().address));
    // setChecked and setValue emit change signals that would end in undo commands. The color
    // buttons need no block, since only their clicks are connected.
    QWidget *const blocked[] = {m_patched, m_universe, m_address, m_invertPan, m_invertTilt};
    for (QWidget *widget : blocked)
        widget->blockSignals(true);
    show();

    QString name;
    if (const CFPXFixture *profile = fixture->profile()) {
        name = QFileInfo(profile->path()).completeBaseName();
        // The mode is named only if the profile offers a choice, counted from 1: a profile file
        // with base name Spot at mode index 1 shows as "Spot (Mode 2)".
        if (profile->modeCount() >= 2)
            name = QStringLiteral("%0 (Mode %1)").arg(name).arg(profile->currentModeIndex() + 1);
    }
    m_fixtureLabel->setText(name);

    m_patched->setChecked(fixture->patched());
    CPropertiesFixtures_show(m_address, fixture->dmxAddr().address);
    CPropertiesFixtures_show(m_universe, fixture->dmxAddr().universe);
    m_invertPan->setChecked(fixture->invertPan());
    m_invertTilt->setChecked(fixture->invertTilt());

    const QColor color = fixture->filterColor();
    // Transparent stands for no filter: there is nothing to reset, but a color can be picked. An
    // invalid color disables both buttons.
    if (color == QColor(Qt::transparent)) {
        m_colorReset->setEnabled(false);
        m_colorButton->setEnabled(true);
        m_colorButton->setText(QStringLiteral("..."));
    } else {
        m_colorReset->setEnabled(color.isValid());
        m_colorButton->setEnabled(color.isValid());
        // More than a label: onFilterColor reads this text back as the dialog's starting color.
        m_colorButton->setText(color.name());
    }
    m_colorButton->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
    m_colorButton->update();

    // Signals are switched on outright, not put back to an earlier state, so this method must not
    // run inside another block on the same widgets.
    for (QWidget *widget : blocked)
        widget->blockSignals(false);
}

// Each fixture's own settings are read and only one half of the address is replaced. With fixtures
// at 1:10 and 2:50, address 100 gives 1:100 and 2:100, while universe 3 gives 3:10 and 3:50.
void CPropertiesFixtures::changeAddresses(int value, bool universe)
{
    if (m_fixtures.isEmpty())
        return;
    // One group for all fixtures, so a single undo takes the whole edit back.
    auto *group = new QVexGroupUndoCommand;
    group->setText(QtVexWord::tr("Change fixture(s) address"));
    for (CKoFixture *fixture : qAsConst(m_fixtures)) {
        SFixtureSettings settings = SFixtureSettings::of(fixture);
        settings.kind = eFixtureSetting::Address;
        if (universe)
            settings.address.universe = quint16(value);
        else
            settings.address.address = quint16(value);
        // Not stored here: the command is attached to the group, its parent.
        new ChangeFixtureSettingsCommand(fixture, settings, group);
    }
    pushUndoCommand(group);
}

void CPropertiesFixtures::OnUniversChanged(float value, bool)
{
    changeAddresses(int(value), true);
}

void CPropertiesFixtures::OnAddressChanged(float value, bool)
{
    changeAddresses(int(value), false);
}

// Starts from the last fixture's present settings and marks with kind which one the caller is
// about to change. False means the list is empty; the caller then pushes nothing.
bool CPropertiesFixtures::lastSettings(eFixtureSetting kind, SFixtureSettings *settings) const
{
    CKoFixture *fixture = lastFixture();
    if (!fixture)
        return false;
    *settings = SFixtureSettings::of(fixture);
    settings->kind = kind;
    return true;
}

// Unlike changeAddresses, this gives every fixture the same settings object, which fits values
// meant to be equal across the selection.
void CPropertiesFixtures::pushForAll(const SFixtureSettings &settings)
{
    pushUndoCommand(new ChangeFixtureSettingsCommand(m_fixtures, settings));
}

// The state is read from the check box and not from the signal's argument. The two invert handlers
// work the same way.
void CPropertiesFixtures::onCheckPatched(int)
{
    SFixtureSettings settings;
    if (!lastSettings(eFixtureSetting::Patched, &settings))
        return;
    settings.patched = m_patched->isChecked();
    pushForAll(settings);
}

void CPropertiesFixtures::onCheckPanInvert(int)
{
    SFixtureSettings settings;
    if (!lastSettings(eFixtureSetting::InvertPan, &settings))
        return;
    settings.invertPan = m_invertPan->isChecked();
    pushForAll(settings);
}

void CPropertiesFixtures::onCheckTiltInvert(int)
{
    SFixtureSettings settings;
    if (!lastSettings(eFixtureSetting::InvertTilt, &settings))
        return;
    settings.invertTilt = m_invertTilt->isChecked();
    pushForAll(settings);
}

void CPropertiesFixtures::onFilterColor()
{
    SFixtureSettings settings;
    if (!lastSettings(eFixtureSetting::FilterColor, &settings))
        return;
    // For a fixture without a filter the button text is "...", which is no color name, so the
    // dialog is given an invalid starting color.
    const QColor chosen =
        QColorDialog::getColor(QColor(m_colorButton->text()), Ko2_MainWindowBase::instance(), QString());
    // A cancelled dialog returns an invalid color, and the filter stays as it was.
    if (!chosen.isValid())
        return;
    settings.filterColor = chosen;
    pushForAll(settings);
}

void CPropertiesFixtures::onFilterColorReset()
{
    SFixtureSettings settings;
    if (!lastSettings(eFixtureSetting::FilterColor, &settings))
        return;
    // The same value updateFromSelection tests for, so the reset button is disabled at the next
    // refresh.
    settings.filterColor = Qt::transparent;
    pushForAll(settings);
}

// Events change the list first and refresh after, because updateFromSelection reads only
// m_fixtures and never the node.
void CPropertiesFixtures::onNodeEvent(CKoObject *node, NodeEvent event)
{
    if (!node)
        return;
    CKoFixture *fixture = fixtureOf(node);
    if (!fixture) {
        // Another kind of object joined the selection or changed: the panel
        // stands for fixtures only.
        if (!m_fixtures.isEmpty()) {
            m_fixtures.clear();
            updateFromSelection();
        }
        return;
    }
    switch (event) {
    case INodeObserver::Created:
        if (node->selected()) {
            addFixture(fixture);
            updateFromSelection();
        }
        break;
    // The pointer has to leave the list before the refresh, which would otherwise read the deleted
    // fixture.
    case INodeObserver::Deleted:
        if (node->selected()) {
            m_fixtures.removeAll(fixture);
            updateFromSelection();
        }
        break;
    // Skipped during a gizmo drag, so the controls are not refilled for each step of the movement.
    case INodeObserver::GeometryChanged:
        if (!SGizmoState::instance().dragging)
            updateFromSelection();
        break;
    case INodeObserver::Renamed:
    case INodeObserver::VisualAspectChanged:
        if (node->selected())
            updateFromSelection();
        break;
    // When the shown fixture is deselected, the one listed before it becomes the last and is shown
    // instead; with none left the panel hides.
    case INodeObserver::SelectionChanged:
        if (node->selected())
            addFixture(fixture);
        else
            m_fixtures.removeAll(fixture);
        updateFromSelection();
        break;
    default:
        break;
    }
}

// A change to no project empties the list through refill, and the update then hides the panel.
void CPropertiesFixtures::onProjectEvent(CKoProject *project, ProjectEvent event)
{
    if (event != IProjectObserver::Current)
        return;
    refill(project);
    updateFromSelection();
}
