/*
 * Builds the controls that trigger settings editors share and lays them out as rows that can be
 * taken down and filled again. A user's change travels from a control's signal to the Write
 * callback, which receives a small function that sets the fields concerned in a CTriggerSettings.
 * The other way, the row methods and setValues bring settings back into the controls. Those calls
 * trigger the same signals, so a refill has to run while the result of blockSignals is held. In a
 * refill clearRows comes first, then the rows and values, then showRows and restoreFocus.
 */
#include "TriggerSettingsForm.h"

#include "CDevice.h"
#include "CTriggerAction.h"
#include "CZentrova5Project.h"
#include "CTriggerSettings.h"
#include "QCustomComboBox.h"
#include "QFxLimitsSlider.h"
#include "QVexFloatEdit.h"
#include "QVexSlider.h"
#include "QVexStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

QColor triggerSettingsFormColor(int index)
{
    // Gray stands in while there is no style instance, so the form can still be built without one.
    return QVexStyle::instance() ? QVexStyle::instance()->color(index) : QColor(Qt::gray);
}

QCustomComboBox *triggerSettingsFormCombo(QWidget *parent)
{
    auto *combo = new QCustomComboBox(parent);
    combo->setMaximumWidth(QVexStyle::scaledLength(180));
    // Hidden explicitly, because a child that is merely not yet shown would appear together with
    // its parent.
    combo->hide();
    return combo;
}

} // namespace

TriggerSettingsForm::TriggerSettingsForm(QWidget *editor) : m_editor(editor)
{
    // Each control is created as a descendant of the editor, which therefore deletes it; the form
    // only keeps plain pointers.
    targetCombo = triggerSettingsFormCombo(editor);
    modeCombo = triggerSettingsFormCombo(editor);
    buttonModeCombo = triggerSettingsFormCombo(editor);
    stateCombo = triggerSettingsFormCombo(editor);
    // The order matters: the item index is itself the stored value, 0 for Off and 1 for On.
    stateCombo->addItems({tr("Off"), tr("On")});

    rangeSlider = new QFxLimitsSlider(editor, Qt::Horizontal, false, false);
    rangeSlider->hide();

    valueSlider = new QVexSlider(editor);
    valueSlider->setOrientation(Qt::Horizontal);
    valueSlider->setObjectName(QStringLiteral("EffectPanelSlider"));
    valueSlider->setHandleMetrics(QVexStyle::scaledLength(7), QVexStyle::scaledLength(2), QVexStyle::scaledLength(4));
    valueSlider->setColors(triggerSettingsFormColor(26), triggerSettingsFormColor(26), triggerSettingsFormColor(33),
                           triggerSettingsFormColor(34), triggerSettingsFormColor(35));
    valueSlider->setGroove(QVexStyle::scaledLength(4), triggerSettingsFormColor(41), QVexStyle::scaledLength(4));
    valueSlider->setFloatRange(0.0f, 1.0f, -1);
    valueSlider->hide();

    incrementEdit = new QVexFloatEdit(editor, 2);
    incrementEdit->setMaximumWidth(QVexStyle::scaledLength(180));
    // The edit works in percent while the settings hold a fraction: 25 here is an increment of
    // 0.25.
    incrementEdit->setRange(0.0f, 100.0f);
    incrementEdit->setSuffix(QStringLiteral("%"));
    incrementEdit->hide();

    optionsRow = new QWidget(editor);
    auto *options = new QHBoxLayout(optionsRow);
    options->setContentsMargins(0, 0, 0, 0);
    optionsRow->hide();
    flashCheck = new QCheckBox(tr("Flash"), optionsRow);
    invertCheck = new QCheckBox(tr("Invert"), optionsRow);
    loopCheck = new QCheckBox(tr("Loop"), optionsRow);
    // Each box carries its own hidden flag, so showing optionsRow reveals only the boxes that
    // addOptionsRow has shown.
    for (QCheckBox *box : {flashCheck, invertCheck, loopCheck})
        box->hide();

    formLayout = new QFormLayout(editor);
    formLayout->setRowWrapPolicy(QFormLayout::DontWrapRows);
    formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    formLayout->setLabelAlignment(Qt::AlignLeft);
    const int margin = QVexStyle::scaledLength(10);
    formLayout->setContentsMargins(margin, margin, margin, margin);
}

TriggerSettingsForm::~TriggerSettingsForm() = default;

void TriggerSettingsForm::setOptions(const QList<QCheckBox *> &boxes)
{
    // The cast holds because the constructor gave optionsRow a QHBoxLayout. Adding a box also
    // makes optionsRow its parent. Call this once, since another call would put its boxes after
    // the first stretch.
    auto *layout = static_cast<QHBoxLayout *>(optionsRow->layout());
    for (QCheckBox *box : boxes)
        layout->addWidget(box);
    layout->addStretch(1);
}

void TriggerSettingsForm::connectControls(const Write &write)
{
    // With the editor as context object the connection ends when the editor is destroyed. The
    // combo index goes into tMode unchanged, so the items must stand in the order of the action's
    // target modes.
    QObject::connect(targetCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), m_editor,
                     [write](int index) { write([index](CTriggerSettings &s) { s.tMode = index; }); });
    QObject::connect(stateCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), m_editor, [write](int index) {
        // Both ends get the same value: On gives a range of 1 to 1, Off one of 0 to 0.
        write([index](CTriggerSettings &s) { s.minValue = s.maxValue = float(index); });
    });
    QObject::connect(rangeSlider, &QLimitsSliderBase::valueHasChanged, m_editor, [this, write] {
        // Both ends are read once, before the write, so every settings copy that the callback
        // visits gets the same pair. The handler uses the form itself, which must live as long as
        // the slider can emit.
        const float low = float(rangeSlider->minValue());
        const float high = float(rangeSlider->maxValue());
        write([low, high](CTriggerSettings &s) {
            s.minValue = low;
            s.maxValue = high;
        });
    });
    QObject::connect(valueSlider, &QVexSlider::valueHasChanged, m_editor, [this, write] {
        const float value = valueSlider->floatValue();
        // Only the upper end is written; minValue keeps what it had.
        write([value](CTriggerSettings &s) { s.maxValue = value; });
    });
    QObject::connect(incrementEdit, &QVexFloatEdit::valueChanged, m_editor,
                     [write](float value) { write([value](CTriggerSettings &s) { s.increment = value / 100.0f; }); });
    // One handler serves the three boxes through a pointer to the bool member it has to set. Any
    // state other than unchecked counts as true.
    const auto flag = [write](QCheckBox *box, bool CTriggerSettings::*field) {
        QObject::connect(box, &QCheckBox::stateChanged, box, [write, field](int state) {
            write([field, state](CTriggerSettings &s) { s.*field = state != Qt::Unchecked; });
        });
    };
    flag(flashCheck, &CTriggerSettings::flash);
    flag(invertCheck, &CTriggerSettings::invert);
    flag(loopCheck, &CTriggerSettings::loop);
}

void TriggerSettingsForm::clearRows(const QList<QWidget *> &hidden)
{
    // Must be read before the fields are hidden, since hiding the focused widget moves the focus
    // elsewhere.
    m_focus = QApplication::focusWidget();
    // Taking a row moves the rest up, so row 0 is the next one until none are left. takeRow leaves
    // the widgets alive, where removeRow would delete the shared controls too.
    while (formLayout->rowCount() > 0) {
        const QFormLayout::TakeRowResult row = formLayout->takeRow(0);
        if (row.fieldItem) {
            if (QWidget *field = row.fieldItem->widget())
                field->hide();
            delete row.fieldItem;
        }
        // The layout made this label from the text given to addRow, and the next fill makes a new
        // one; if kept, it would stay behind on the editor.
        if (row.labelItem) {
            delete row.labelItem->widget();
            delete row.labelItem;
        }
    }
    // This reaches widgets that are no row's field, such as a check box inside optionsRow. Without
    // it a box shown by the last fill would reappear with the row.
    for (QWidget *widget : hidden)
        widget->hide();
    m_optionsAdded = false;
}

void TriggerSettingsForm::restoreFocus()
{
    // The guarded pointer turns null if the widget was deleted during the rebuild. Call this after
    // showRows, because a hidden widget cannot take the focus at once.
    if (m_focus)
        m_focus->setFocus();
}

// The caller must keep the returned vector in a variable, as signals resume when it is destroyed.
// Don't pass a control that is already in the common list: its second blocker would remember it as
// blocked and could leave it so.
std::vector<std::unique_ptr<QSignalBlocker>> TriggerSettingsForm::blockSignals(const QList<QWidget *> &more) const
{
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    const QList<QWidget *> common{targetCombo,   modeCombo,  buttonModeCombo, stateCombo, rangeSlider, valueSlider,
                                  incrementEdit, flashCheck, invertCheck,     loopCheck};
    for (QWidget *widget : common + more)
        blockers.push_back(std::make_unique<QSignalBlocker>(widget));
    return blockers;
}

void TriggerSettingsForm::addTargetRow(const CTriggerAction *action, const CTriggerSettings &settings)
{
    // Clearing, filling and selecting each change the current index. With signals live, the clear
    // alone would write -1 into tMode.
    targetCombo->clear();
    const QStringList modes = action ? action->targetModes() : QStringList();
    targetCombo->addItems(modes);
    // With no action or no modes the combo stays hidden and no row is made.
    if (modes.isEmpty())
        return;
    targetCombo->setCurrentIndex(settings.tMode);
    addRow(tr("Target"), targetCombo);
}

void TriggerSettingsForm::addRow(const QString &label, QWidget *field)
{
    formLayout->addRow(label, field);
}

void TriggerSettingsForm::addSpanningRow(QWidget *widget)
{
    formLayout->addRow(widget);
}

void TriggerSettingsForm::addOptionsRow(const QList<QCheckBox *> &shown)
{
    for (QCheckBox *box : shown)
        box->show();
    // A second call within one fill may still show more boxes, but the row itself is added once;
    // clearRows resets the flag.
    if (m_optionsAdded)
        return;
    m_optionsAdded = true;
    // An empty text creates no label item at all, which is why the loops over the rows test the
    // label for null.
    formLayout->addRow(QString(), optionsRow);
}

CTriggerMapping *TriggerSettingsForm::shownMapping(const QList<CTriggerMapping *> &mappings)
{
    // A single mapping is returned even if it has no action, a case oneActionType would refuse. An
    // empty list ends as null.
    if (mappings.size() == 1)
        return mappings.first();
    return oneActionType(mappings) ? mappings.last() : nullptr;
}

bool TriggerSettingsForm::oneActionType(const QList<CTriggerMapping *> &mappings)
{
    if (mappings.isEmpty())
        return false;
    const CTriggerAction *first = mappings.first()->getAction();
    // The -1 never leads to a match: if the first mapping has no action, the loop rejects it on
    // its first pass. Types 3, 3, 4 give false, 3, 3 give true.
    const int type = first ? first->getType() : -1;
    for (const CTriggerMapping *mapping : mappings) {
        if (!mapping->getAction() || mapping->getAction()->getType() != type)
            return false;
    }
    return true;
}

void TriggerSettingsForm::connectModeReset(const Write &write)
{
    QObject::connect(modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), m_editor, [write](int index) {
        write([index](CTriggerSettings &s) {
            // The index is stored as the mode, so the items must follow the order of the mode
            // codes. The increment of 0.001 appears as 0.1 in the percent edit.
            s.cMode = index;
            s.increment = 0.001f;
            s.minValue = 0.0f;
            s.maxValue = 1.0f;
        });
    });
}

void TriggerSettingsForm::connectButtonMode(const Write &write, bool resetRange)
{
    QObject::connect(buttonModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), m_editor,
                     [write, resetRange](int index) {
                         write([index, resetRange](CTriggerSettings &s) {
                             s.sMode = index;
                             // Without resetRange only sMode changes, and the range and cMode stay
                             // as they are.
                             if (!resetRange)
                                 return;
                             s.minValue = 0.0f;
                             s.maxValue = 1.0f;
                             s.cMode = ControlModeButton;
                         });
                     });
}

void TriggerSettingsForm::addOnOffModeRows(const CTriggerSettings &settings)
{
    addRow(tr("Mode"), modeCombo);
    // Outside button mode the rows are Mode and the options with Invert. In button mode, sMode 0
    // gives Mode, Button Mode and the options with Flash; sMode 1 gives Mode, Button Mode, Value
    // and an options row to which no box is added.
    if (settings.cMode != ControlModeButton) {
        addOptionsRow({invertCheck});
        return;
    }
    addRow(tr("Button Mode"), buttonModeCombo);
    if (settings.sMode != 0)
        addRow(tr("Value"), stateCombo);
    addOptionsRow(settings.sMode != 0 ? QList<QCheckBox *>() : QList<QCheckBox *>{flashCheck});
}

namespace {

// A role of its own, because the default user role already holds the serial number.
constexpr int TriggerSettingsFormLabelRole = Qt::UserRole + 1;

const QString &triggerSettingsFormAnyLabel()
{
    // This is the stored label, kept apart from the translated text of the first item so that keys
    // compare equal in every language.
    static const QString any = QStringLiteral("Any");
    return any;
}

} // namespace

void TriggerSettingsForm::fillDeviceInputs(QCustomComboBox *combo, const QString &label, uint serial)
{
    combo->clear();
    combo->addItem(tr("Any device"));
    if (CZentrova5Project *project = CZentrova5Project::instance()) {
        const CDeviceList &devices = project->devices();
        for (int i = 0; i < devices.deviceCount(); ++i) {
            const CDevice *device = devices.deviceAt(i);
            // An inactive device is left out here, so a key that names it gets the marked item
            // below.
            if (!device->isActive())
                continue;
            const uint number = device->getSerial().toUInt();
            // A device named Fader with serial 1234 gives the label "Fader 1234" and the number
            // 1234 as item data.
            const QString text = QStringLiteral("%1 %2").arg(device->getName()).arg(number);
            combo->addItem(text, number);
            combo->setItemData(combo->count() - 1, text, TriggerSettingsFormLabelRole);
        }
    }
    if (label != triggerSettingsFormAnyLabel()
        && combo->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        // A device that left the project or is switched off stays visible;
        // choosing it again gives the key back exactly as it was.
        combo->addItem(QStringLiteral("*") + label, serial);
        // The label role holds the text without the asterisk, so "*Fader 1234" is read back as
        // "Fader 1234".
        combo->setItemData(combo->count() - 1, label, TriggerSettingsFormLabelRole);
    }
}

void TriggerSettingsForm::selectDeviceInput(QCustomComboBox *combo, const QString &label)
{
    if (label == triggerSettingsFormAnyLabel()) {
        combo->setCurrentIndex(0);
        return;
    }
    // Call this after fillDeviceInputs with the same label. A label it did not find among the
    // devices was added last and marked, so a failed search means the last item. Index 0 is the
    // item for any device and does not count as a match.
    const int found = combo->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(found >= 1 ? found : combo->count() - 1);
}

QString TriggerSettingsForm::deviceInputLabel(const QCustomComboBox *combo, int index)
{
    // Index 0 and the -1 of an empty selection both give the label for any device.
    return index > 0 ? combo->itemData(index, TriggerSettingsFormLabelRole).toString() : triggerSettingsFormAnyLabel();
}

void TriggerSettingsForm::setValues(const CTriggerSettings &settings)
{
    // The items of this combo must be in place already, or there is nothing to select.
    buttonModeCombo->setCurrentIndex(settings.sMode);
    // The conversion cuts off the fraction, so 0.5 selects Off and 1.0 selects On.
    stateCombo->setCurrentIndex(int(settings.maxValue));
    rangeSlider->setMaxValue(settings.maxValue, true);
    rangeSlider->setMinValue(settings.minValue, true);
    valueSlider->setFloatValue(settings.maxValue);
    incrementEdit->setValue(settings.increment * 100.0f);
    flashCheck->setChecked(settings.flash);
    invertCheck->setChecked(settings.invert);
    loopCheck->setChecked(settings.loop);
}

void TriggerSettingsForm::showRows()
{
    for (int row = 0; row < formLayout->rowCount(); ++row) {
        // A spanning widget sits under a role of its own, so both roles are tried for each row.
        for (QFormLayout::ItemRole role : {QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
            QLayoutItem *field = formLayout->itemAt(row, role);
            if (QWidget *widget = field ? field->widget() : nullptr) {
                widget->show();
                widget->setEnabled(true);
            }
        }
        if (QLayoutItem *label = formLayout->itemAt(row, QFormLayout::LabelRole)) {
            if (QWidget *widget = label->widget())
                widget->setMinimumWidth(QVexStyle::scaledLength(100));
        }
    }
}

QStringList TriggerSettingsForm::rowLabels() const
{
    QStringList labels;
    for (int row = 0; row < formLayout->rowCount(); ++row) {
        QLayoutItem *label = formLayout->itemAt(row, QFormLayout::LabelRole);
        // A row without a label is either a spanning title or the options row. One entry is added
        // per row in each case, so list positions match row numbers.
        if (!label)
            label = formLayout->itemAt(row, QFormLayout::SpanningRole);
        auto *text = label ? qobject_cast<QLabel *>(label->widget()) : nullptr;
        labels << (text ? text->text() : QString());
    }
    return labels;
}
