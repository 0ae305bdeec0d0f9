/*
 * Lays out the selected stage objects by one of seven modes, each with a radio button and a panel
 * of sliders and spin boxes. Node and project events keep the wizard's selection list and re-run
 * selectMode, which hides the modes the selection is too small for. A control's slot hands its new
 * value, with the kept values of the other rows, to setValues, which applies the change through
 * CKoProject directly or by way of applyLayout. Two counters stop feedback: m_busy mutes the slots
 * while code writes the controls, and m_selecting keeps updateModes from re-entering selectMode.
 */
#include "CPositionsWizard.h"

#include "CFloatSpinBox.h"
#include "CKoConfiguration.h"
#include "CKoFixture.h"
#include "CKoProject.h"
#include "CRadioButton.h"
#include "Ko2_Style.h"
#include "Ko_Buttons.h"
#include "QCustomComboBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// One row of the table that the wizard's constructor walks to make each mode's button and panel.
// Rows stand in display order, not enum order: Free is row 0 but has the value 2, so arrays are
// indexed by the mode field, never by the row.
struct SPositionsWizardMode
{
    int mode;
    int glyph;
    // QT_TRANSLATE_NOOP only marks title and tip for the translation tools, in the context
    // CRadioButton. The pointers here still lead to the source text.
    const char *title;
    const char *tip;
};

// Top to bottom, as the buttons stand.
const SPositionsWizardMode CPositionsWizard_modes[PositionsModeCount] = {
    {PositionsFree, 0xE9B5, QT_TRANSLATE_NOOP("CRadioButton", "Free"),
     QT_TRANSLATE_NOOP("CRadioButton", "Set the position of the selected objects freely.")},
    {PositionsLine, 0xE95D, QT_TRANSLATE_NOOP("CRadioButton", "Line"),
     QT_TRANSLATE_NOOP("CRadioButton", "Align the selected objects on a line.")},
    {PositionsRectangle, 0xE95F, QT_TRANSLATE_NOOP("CRadioButton", "Rectangle"),
     QT_TRANSLATE_NOOP("CRadioButton", "Align the selected objects on a square or a rectangle.")},
    {PositionsCircle, 0xE95C, QT_TRANSLATE_NOOP("CRadioButton", "Circle"),
     QT_TRANSLATE_NOOP("CRadioButton", "Align the selected objects on a circle.")},
    {PositionsStar, 0xE9DB, QT_TRANSLATE_NOOP("CRadioButton", "Star"),
     QT_TRANSLATE_NOOP("CRadioButton", "Align the selected objects like an star.")},
    {PositionsMatrix, 0xE95E, QT_TRANSLATE_NOOP("CRadioButton", "Matrix"),
     QT_TRANSLATE_NOOP("CRadioButton", "Align the selected objects on a matrix.")},
    {PositionsImport, 0xE9E0, QT_TRANSLATE_NOOP("CRadioButton", "Import"),
     QT_TRANSLATE_NOOP("CRadioButton", "Import the 2D positions defined in the lighting software.")},
};

// A fixture stands for itself, and any other object is asked for its ownerFixture. Callers treat a
// null result as "not part of a fixture"; the object passed in must not be null, since its type is
// read at once.
CKoFixture *CPositionsWizard_fixtureOf(CKoObject *object)
{
    if (object->type() == CKoObject::FixtureType)
        return static_cast<CKoFixture *>(object);
    return object->ownerFixture();
}

} // namespace

QKo2Slider::QKo2Slider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
}

void QKo2Slider::mousePressEvent(QMouseEvent *event)
{
    // A press beside the handle would page the value: it stays, and nothing
    // hears of the step that the base handling took.
    const int kept = value();
    // The earlier block state is put back afterwards, so a slider that was already muted stays
    // muted after the press.
    const bool blocked = blockSignals(true);
    QSlider::mousePressEvent(event);
    setValue(kept);
    blockSignals(blocked);
}

// The default is set with signals on, so the panel's slot applies it like any other move. The
// order counts: Qt's base double-click handling calls mousePressEvent, and the override above
// keeps the value it finds, which must be the default by then.
void QKo2Slider::mouseDoubleClickEvent(QMouseEvent *event)
{
    setValue(m_defaultValue);
    emit sliderHandleDoubleClicked();
    QSlider::mouseDoubleClickEvent(event);
}

// Builds only what the mode uses: m_rows value rows, one grid row lower for Line and Matrix, whose
// top row holds the line buttons or the size combo. Free leaves m_rows at 0 and gets no controls,
// which is why other methods test m_rows or the pointers first. The spin range given here is
// provisional, as reset sets the mode's own.
CPositionsWizardControlPanel::CPositionsWizardControlPanel(int mode, CPositionsWizard *wizard, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_wizard(wizard)
{
    auto *grid = new QGridLayout(this);
    grid->setSpacing(4);
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(5, 0, 20, 0);
    // Without a style instance the font stays null and the widgets keep their default one.
    QFont *font = Ko2_Style::instance() ? Ko2_Style::instance()->textFont() : nullptr;

    int firstRow = 0;
    switch (mode) {
    case PositionsCircle:
    case PositionsStar:
        m_rows = 3;
        break;
    case PositionsImport:
    case PositionsRectangle:
        m_rows = 2;
        break;
    case PositionsLine: {
        m_rows = 3;
        firstRow = 1;
        auto *choice = new QHBoxLayout;
        choice->setSpacing(4);
        for (int i = 0; i < 3; ++i) {
            m_lineButtons[i] = new QRadioButton(this);
            choice->addWidget(m_lineButtons[i]);
        }
        // Agrees with the initial m_lineMode, and comes before the toggled signals are connected,
        // so it triggers nothing.
        m_lineButtons[LineLengths]->setChecked(true);
        grid->addLayout(choice, 0, 0, 1, 4);
        break;
    }
    case PositionsMatrix:
        m_rows = 3;
        firstRow = 1;
        m_sizeLabel = new QLabel(this);
        if (font)
            m_sizeLabel->setFont(*font);
        grid->addWidget(m_sizeLabel, 0, 0);
        m_sizeCombo = new QCustomComboBox(this);
        grid->addWidget(m_sizeCombo, 0, 2, 1, 2);
        break;
    default:
        break;
    }

    for (int i = 0; i < m_rows; ++i) {
        m_labels[i] = new QLabel(this);
        m_sliders[i] = new QKo2Slider(this);
        m_sliders[i]->setRange(0, 1000);
        m_sliders[i]->setFixedWidth(140);
        m_spins[i] = new CFloatSpinBox(this, 0.0f, 0.0f, 1000.0f);
        m_spins[i]->setFixedSize(70, 19);
        m_spins[i]->setWrapping(false);
        if (font) {
            m_labels[i]->setFont(*font);
            m_spins[i]->setFont(*font);
        }
        grid->addWidget(m_labels[i], firstRow + i, 0);
        grid->addWidget(m_sliders[i], firstRow + i, 2);
        grid->addWidget(m_spins[i], firstRow + i, 3);
    }
    if (mode == PositionsImport || mode == PositionsMatrix || mode == PositionsRectangle) {
        m_link = makeIconicButton(0xE941, 0, QSize(16, 16), this, true);
        m_link->setObjectName(QStringLiteral("positionsLink"));
        m_link->setChecked(true);
        // Spans the first two value rows, the pair that setValues ties together while the button
        // is checked.
        grid->addWidget(m_link, firstRow, 1, 2, 1);
    }
    if (mode == PositionsImport)
        setSuffix(QString());
    else if (mode == PositionsLine || mode == PositionsMatrix || mode == PositionsRectangle)
        setSuffix(QStringLiteral(" cm"));

    using Spin = QDoubleSpinBox;
    if (m_rows > 0) {
        connect(m_sliders[0], &QSlider::valueChanged, this, &CPositionsWizardControlPanel::onWidthSliderChanged);
        connect(m_spins[0], QOverload<double>::of(&Spin::valueChanged), this,
                &CPositionsWizardControlPanel::onWidthValueChanged);
    }
    if (m_rows > 1) {
        connect(m_sliders[1], &QSlider::valueChanged, this, &CPositionsWizardControlPanel::onHeightSliderChanged);
        connect(m_spins[1], QOverload<double>::of(&Spin::valueChanged), this,
                &CPositionsWizardControlPanel::onHeightValueChanged);
    }
    if (m_rows > 2) {
        connect(m_sliders[2], &QSlider::valueChanged, this, &CPositionsWizardControlPanel::onDepthSliderChanged);
        connect(m_spins[2], QOverload<double>::of(&Spin::valueChanged), this,
                &CPositionsWizardControlPanel::onDepthValueChanged);
    }
    if (m_link)
        connect(m_link, &QPushButton::toggled, this, &CPositionsWizardControlPanel::onHeightChecked);
    if (m_sizeCombo)
        connect(m_sizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CPositionsWizardControlPanel::onSizeChanged);
    if (m_lineButtons[0]) {
        for (QRadioButton *button : m_lineButtons)
            connect(button, &QRadioButton::toggled, this, &CPositionsWizardControlPanel::onSpacingChanged);
    }

    retranslate();
    reset();
    // m_busy starts at 1, so the slots connected above ignored what reset just wrote. From here on
    // they react.
    m_busy = 0;
}

// With a null list only the count is made. Import replaces the list's content while the other
// modes append to it, so callers hand in an empty list.
int CPositionsWizardControlPanel::collectObjects(QList<CKoObject *> *objects) const
{
    const QList<CKoObject *> &selected = m_wizard->selectedObjects();
    int count = 0;
    if (m_mode == PositionsImport) {
        // The plan import moves fixtures: a model part stands for its
        // fixture, which is taken once.
        QList<CKoObject *> taken;
        for (CKoObject *object : selected) {
            CKoFixture *fixture = CPositionsWizard_fixtureOf(object);
            // A fixture without a controller position has no place to import, so it does not count
            // towards the mode's availability either.
            if (!fixture || !fixture->controllerPosition() || taken.contains(fixture))
                continue;
            taken.append(fixture);
        }
        if (objects)
            *objects = taken;
        return taken.size();
    }
    // A lone selected object is searched through its children: a container with six 3D objects
    // gives six, plus itself if it is one too. With several objects selected, only these are
    // looked at.
    const bool descend = selected.size() == 1;
    std::function<void(CKoObject *)> visit = [&](CKoObject *object) {
        const bool fixturePart = CPositionsWizard_fixtureOf(object) != nullptr;
        if (fixturePart || object->type() == CKoObject::Object3DType) {
            ++count;
            if (objects)
                objects->append(object);
        }
        // The descent ends at a fixture part, so a fixture found this way is placed as a whole and
        // its children are not listed beside it.
        if (descend && !fixturePart) {
            for (CKoObject *child : object->children())
                visit(child);
        }
    };
    for (CKoObject *object : selected)
        visit(object);
    return count;
}

// Import needs one fixture, Matrix and Rectangle need four objects, and the default branch, which
// serves Circle, Star and Line, needs two. Free has no condition, so selectMode can fall back to
// it.
bool CPositionsWizardControlPanel::isAvailable() const
{
    switch (m_mode) {
    case PositionsFree:
        return true;
    case PositionsImport:
        return collectObjects(nullptr) >= 1;
    case PositionsMatrix:
    case PositionsRectangle:
        return collectObjects(nullptr) > 3;
    default:
        return collectObjects(nullptr) > 1;
    }
}

// Lower end of the value range and origin of the slider scale. Only Line goes below zero, by an
// amount that depends on m_lineMode, so a change of line mode has to be followed by reset to renew
// the spin ranges.
double CPositionsWizardControlPanel::minimum() const
{
    if (m_mode != PositionsLine)
        return 0.0;
    return m_lineMode == LineLengths ? -10000.0 : m_lineMode == LineSpacing ? -1000.0 : -360.0;
}

double CPositionsWizardControlPanel::maximum() const
{
    switch (m_mode) {
    case PositionsCircle:
    case PositionsStar:
        return 1000.0;
    case PositionsImport:
        return 100.0;
    case PositionsLine:
        // The range is symmetric, which puts the value 0 at slider position 500.
        return -minimum();
    default:
        return 10000.0;
    }
}

// Spreads slider positions 0 to 1000 over the mode's range. When rotating, position 750 gives -360
// + 720 * 750 / 1000 = 180; in Matrix one step is worth 10.
double CPositionsWizardControlPanel::sliderValue(int position) const
{
    return minimum() + (maximum() - minimum()) * position / 1000.0;
}

// Writes one value into both controls of a row; for the slider this is the inverse of sliderValue.
// Rounding loses detail: 123.4 in Matrix becomes position 12, which reads back as 120. Callers
// raise m_busy first, or the slider's signal would replace the exact value by the rounded one.
void CPositionsWizardControlPanel::showValue(int row, float value)
{
    // setValues walks three values whatever the mode, so rows this panel lacks are passed over
    // here.
    if (row >= m_rows)
        return;
    m_sliders[row]->setValue(qRound((double(value) - minimum()) * 1000.0 / (maximum() - minimum())));
    m_spins[row]->multipleValues = false;
    m_spins[row]->setValue(double(value));
}

void CPositionsWizardControlPanel::setSuffix(const QString &suffix)
{
    for (int i = 0; i < m_rows; ++i)
        m_spins[i]->setSuffix(suffix);
}

// Fits the controls to the present line mode and object count without laying anything out. It
// raises m_busy instead of setting it, because the constructor calls it with the count already at
// 1 and that level must survive.
void CPositionsWizardControlPanel::reset()
{
    ++m_busy;
    const int count = collectObjects(nullptr);
    if (m_mode == PositionsMatrix) {
        // Each divisor pair once: the divisors above the square root come
        // round again as the partners of those below it.
        m_pairs.clear();
        // One object needs its own case, because the loop below would end at count / 2 = 0. With
        // no objects the loop adds nothing and the combo stays empty.
        if (count == 1) {
            m_pairs.append(qMakePair(1.0f, 1.0f));
        } else {
            // For 12 objects i runs to 6: 1, 2 and 3 give 12×1, 6×2 and 4×3 with their mirrors,
            // while 4 and 6 only repeat pairs already listed. After sorting the combo reads 1×12,
            // 2×6, 3×4, 4×3, 6×2, 12×1.
            for (int i = 1; i <= count / 2; ++i) {
                if (count % i != 0)
                    continue;
                const QPair<float, float> wide(float(count / i), float(i));
                const QPair<float, float> tall(float(i), float(count / i));
                if (!m_pairs.contains(wide))
                    m_pairs.append(wide);
                if (!m_pairs.contains(tall))
                    m_pairs.append(tall);
            }
        }
        std::sort(m_pairs.begin(), m_pairs.end());
        m_sizeCombo->clear();
        for (const QPair<float, float> &pair : qAsConst(m_pairs))
            m_sizeCombo->addItem(QStringLiteral("%1 × %2").arg(double(pair.first)).arg(double(pair.second)));
        // An earlier choice survives the rebuild; only the unset pair 0, 0 is replaced, by the
        // first in the sorted list.
        if ((m_chosen.first <= 0.0f || m_chosen.second <= 0.0f) && !m_pairs.isEmpty())
            m_chosen = m_pairs.first();
        m_sizeCombo->setCurrentIndex(m_pairs.indexOf(m_chosen));
    }
    // The position where the value 0 lies: the middle if the range reaches below zero, otherwise
    // the left end.
    const int defaultPosition = minimum() < 0.0 ? 500 : 0;
    for (int i = 0; i < m_rows; ++i) {
        m_spins[i]->setRange(minimum(), maximum());
        m_sliders[i]->setDefaultValue(defaultPosition);
        m_sliders[i]->setValue(defaultPosition);
        m_spins[i]->multipleValues = false;
        m_spins[i]->setValue(0.0);
    }
    // setValues compares with these kept values and not with what the controls show, and
    // applyLayout sends them.
    m_kept[0] = m_kept[1] = m_kept[2] = 1.0f;
    --m_busy;
}

// The one way a value from the controls reaches the project. It finds which rows differ from the
// kept values, stores and shows those, then lays out the objects once; if no row differs, the
// project is not called.
void CPositionsWizardControlPanel::setValues(float first, float second, float third)
{
    ++m_busy;
    // While linked, the first value rules and the second one passed in is dropped: 300, 200
    // becomes 300, 300.
    if (m_link && m_link->isChecked())
        second = first;
    float values[3] = {first, second, third};
    // Clamping comes before the comparison, so a circle radius of 1500 is kept, shown and sent as
    // 1000.
    if (m_mode == PositionsCircle || m_mode == PositionsStar || m_mode == PositionsLine) {
        for (float &value : values)
            value = float(qBound(minimum(), double(value), maximum()));
    }
    bool changed[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (values[i] == m_kept[i])
            continue;
        changed[i] = true;
        m_kept[i] = values[i];
        showValue(i, values[i]);
    }
    --m_busy;
    if (!changed[0] && !changed[1] && !changed[2])
        return;
    // The other modes send all their kept values together, whereas a circle or star needs to know
    // which axis changed and goes on below.
    if (m_mode != PositionsCircle && m_mode != PositionsStar) {
        applyLayout();
        return;
    }
    QList<CKoObject *> objects;
    collectObjects(&objects);
    // -1 marks an axis that did not change. With 0, 200, 0 kept, a new X of 300 sends 300, -1, -1,
    // and the loop below then sets Y back to 0.
    const float radius[3] = {changed[0] ? m_kept[0] : -1.0f, changed[1] ? m_kept[1] : -1.0f,
                             changed[2] ? m_kept[2] : -1.0f};
    CKoProject *project = CKoProject::instance();
    ++m_busy;
    if (m_mode == PositionsCircle)
        project->circlePositions(objects, radius[0], radius[1], radius[2]);
    else
        project->circleFacingPositions(objects, radius[0], radius[1], radius[2]);
    // One circle, about one axis, at a time.
    const int axis = changed[0] ? 0 : changed[1] ? 1 : 2;
    for (int i = 0; i < 3; ++i) {
        if (i == axis)
            continue;
        m_kept[i] = 0.0f;
        showValue(i, 0.0f);
    }
    --m_busy;
}

// Sends the kept values to the project method of the mode. Circle and Star land in the default
// branch and do nothing here, since setValues calls the project for them itself.
void CPositionsWizardControlPanel::applyLayout()
{
    QList<CKoObject *> objects;
    // Without objects the project is not called at all.
    if (collectObjects(&objects) == 0)
        return;
    CKoProject *project = CKoProject::instance();
    ++m_busy;
    switch (m_mode) {
    case PositionsImport:
        project->importPositions(objects, m_kept[0], m_kept[1]);
        break;
    case PositionsLine:
        project->linePositions(objects, m_kept[0], m_kept[1], m_kept[2], m_lineMode, false);
        break;
    case PositionsMatrix:
        project->matrixPositions(objects, m_chosen.first, m_chosen.second, m_kept[0], m_kept[1], m_kept[2]);
        break;
    case PositionsRectangle:
        project->rectanglePositions(objects, m_kept[0], m_kept[1]);
        break;
    default:
        break;
    }
    --m_busy;
}

// The new mode must be stored before reset, because minimum and maximum read it. An unchanged mode
// returns early and leaves the entered values alone.
void CPositionsWizardControlPanel::setLineMode(int mode)
{
    if (mode == m_lineMode)
        return;
    m_lineMode = mode;
    reset();
    retranslate();
    // reset has just put the kept values to 1, so these arguments match them and switching the
    // line mode alone moves no object.
    setValues(m_kept[0], m_kept[1], m_kept[2]);
}

void CPositionsWizardControlPanel::retranslate()
{
    static const char *const labels[3] = {"<b><font color='#ff5a5a'>X</font></b>",
                                          "<b><font color='#4cd44c'>Y</font></b>",
                                          "<b><font color='#7a8cff'>Z</font>"};
    for (int i = 0; i < m_rows; ++i)
        m_labels[i]->setText(QString::fromLatin1(labels[i]));
    if (m_sizeLabel)
        m_sizeLabel->setText(tr("Size"));
    // The three line buttons are made together, so testing the first covers all of them.
    if (m_lineButtons[0]) {
        m_lineButtons[LineLengths]->setText(tr("Lengths"));
        m_lineButtons[LineSpacing]->setText(tr("Spacing"));
        m_lineButtons[LineRotating]->setText(tr("Rotating"));
    }
}

// Switching the link on evens out the pair: with 300 and 200 kept, setValues lays the objects out
// with 300 and 300. Switching it off changes no value. Either way the controls then go back to 0,
// which must come last, as it discards the kept values.
void CPositionsWizardControlPanel::onHeightChecked(bool)
{
    if (m_busy > 0)
        return;
    setValues(m_kept[0], m_kept[1], m_kept[2]);
    reset();
}

void CPositionsWizardControlPanel::onHeightSliderChanged(int position)
{
    if (m_busy > 0)
        return;
    setValues(m_kept[0], float(sliderValue(position)), m_kept[2]);
}

void CPositionsWizardControlPanel::onHeightValueChanged(double value)
{
    if (m_busy > 0)
        return;
    setValues(m_kept[0], float(value), m_kept[2]);
}

void CPositionsWizardControlPanel::onDepthSliderChanged(int position)
{
    if (m_busy > 0)
        return;
    setValues(m_kept[0], m_kept[1], float(sliderValue(position)));
}

void CPositionsWizardControlPanel::onDepthValueChanged(double value)
{
    if (m_busy > 0)
        return;
    setValues(m_kept[0], m_kept[1], float(value));
}

// Takes the pair behind the chosen combo entry; index matches m_pairs because reset fills both in
// the same order. The busy test matters here, since reset clears and refills the combo, which
// moves its index.
void CPositionsWizardControlPanel::onSizeChanged(int index)
{
    if (m_busy > 0)
        return;
    // No entry chosen is stored as 0, 0, the unset pair that the next reset replaces.
    if (index < 0) {
        if (m_chosen == qMakePair(0.0f, 0.0f))
            return;
        m_chosen = qMakePair(0.0f, 0.0f);
    } else {
        if (index >= m_pairs.size() || m_pairs.at(index) == m_chosen)
            return;
        m_chosen = m_pairs.at(index);
    }
    applyLayout();
}

// Changing the choice toggles two buttons, one off and one on, so this runs twice. The second run
// finds m_lineMode already set and only writes the suffix again.
void CPositionsWizardControlPanel::onSpacingChanged(bool)
{
    if (m_busy > 0)
        return;
    if (m_lineButtons[LineRotating]->isChecked()) {
        if (m_lineMode != LineRotating) {
            m_lineMode = LineRotating;
            reset();
            retranslate();
            setValues(m_kept[0], m_kept[1], m_kept[2]);
        }
        setSuffix(QStringLiteral(" ") + QChar(0x00B0));
        return;
    }
    // Reached only when Rotating is not checked, so whatever is not Spacing counts as Lengths.
    setLineMode(m_lineButtons[LineSpacing]->isChecked() ? LineSpacing : LineLengths);
    setSuffix(QStringLiteral(" cm"));
}

// The value comes back through showValue to the same position, 750 to 180 to 750 when rotating, so
// the handle does not jump while it is dragged.
void CPositionsWizardControlPanel::onWidthSliderChanged(int position)
{
    if (m_busy > 0)
        return;
    setValues(float(sliderValue(position)), m_kept[1], m_kept[2]);
}

void CPositionsWizardControlPanel::onWidthValueChanged(double value)
{
    if (m_busy > 0)
        return;
    setValues(float(value), m_kept[1], m_kept[2]);
}

// Makes button and panel of a mode in the same step and stores both under the mode's value. The
// panels read the selection while they are built, which works because m_selected already exists as
// an empty list.
CPositionsWizard::CPositionsWizard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CPositionsWizard"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->setSpacing(0);
    auto *panels = new QVBoxLayout;
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);
    m_group = new QButtonGroup(this);
    for (const SPositionsWizardMode &mode : CPositionsWizard_modes) {
        m_buttons[mode.mode] = new CRadioButton(mode.glyph, mode.title, mode.tip, m_group, this);
        m_buttons[mode.mode]->setProperty("positionsMode", mode.mode);
        buttons->addWidget(m_buttons[mode.mode]);
        m_panels[mode.mode] = new CPositionsWizardControlPanel(mode.mode, this, this);
        panels->addWidget(m_panels[mode.mode]);
    }
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    panels->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(buttons, 0, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    grid->addLayout(panels, 0, 2);
    // Has to follow the loop, as selectMode touches every button and panel.
    selectMode(PositionsFree);
    for (CRadioButton *button : m_buttons)
        connect(button, &QAbstractButton::clicked, this, &CPositionsWizard::onPositionsWizardControlPanelSelected);
}

// The mode travels as a property of the clicked button. Called directly, without a sender, this
// does nothing.
void CPositionsWizard::onPositionsWizardControlPanelSelected()
{
    if (QObject *button = sender())
        selectMode(button->property("positionsMode").toInt());
}

// Makes a mode current, or Free if the selection cannot serve it, and brings every button and
// panel into line. The mode indexes the arrays unchecked, so it must lie between 0 and
// PositionsModeCount - 1.
void CPositionsWizard::selectMode(int mode)
{
    ++m_selecting;
    bool changed;
    if (!m_panels[mode]->isAvailable()) {
        // Compared before m_mode is overwritten; falling back to Free while already in Free is no
        // change.
        changed = m_mode != PositionsFree;
        mode = PositionsFree;
    } else {
        // With importPositions set in the configuration, Import counts as changed each time it is
        // selected, so its controls are reset even when it was current before.
        const CKoConfiguration *configuration = CKoConfiguration::instance();
        changed = mode != m_mode
                  || (mode == PositionsImport && configuration && configuration->importPositions);
    }
    m_mode = mode;
    for (int i = 0; i < PositionsModeCount; ++i) {
        if (i != mode && !m_panels[i]->isAvailable()) {
            m_buttons[i]->hide();
            m_panels[i]->hide();
            continue;
        }
        m_buttons[i]->show();
        if (i == mode) {
            m_buttons[i]->setChecked(true);
            m_panels[i]->show();
            // Only a real change resets the panel. Selection events re-run the current mode
            // through updateModes, and would otherwise wipe the values entered.
            if (changed)
                m_panels[i]->reset();
        } else {
            m_panels[i]->hide();
        }
    }
    --m_selecting;
}

// Runs the current mode through selectMode again after the selection changed, so it falls back to
// Free once too few objects remain. Events that arrive during a running selectMode are dropped.
void CPositionsWizard::updateModes()
{
    if (m_selecting == 0)
        selectMode(m_mode);
}

// Keeps m_selected in step with the nodes, in the order they were selected. The contains tests
// keep out duplicates, which collectObjects would count twice.
void CPositionsWizard::onNodeEvent(CKoObject *node, NodeEvent event)
{
    switch (event) {
    case INodeObserver::Created:
        if (node && node->selected() && !m_selected.contains(node))
            m_selected.append(node);
        updateModes();
        break;
    // The list holds plain pointers it does not own, so a deleted node has to leave it before the
    // panels count their objects again.
    case INodeObserver::Deleted:
        m_selected.removeOne(node);
        updateModes();
        break;
    case INodeObserver::SelectionChanged:
        if (node->selected()) {
            if (!m_selected.contains(node))
                m_selected.append(node);
        } else {
            m_selected.removeOne(node);
        }
        updateModes();
        break;
    default:
        break;
    }
}

// Replaces the whole list when another project becomes current, since the old pointers belong to
// the former one. A null project leaves it empty, and then only Free remains.
void CPositionsWizard::onProjectEvent(CKoProject *project, ProjectEvent event)
{
    if (event != IProjectObserver::Current)
        return;
    m_selected = project ? project->selection() : QList<CKoObject *>();
    updateModes();
}
