/*
 * Lets the user pick the cell colour order, size and numbering of a pixel matrix, and bounds width
 * and height so that width x height x channels per cell fits in 512. A change of mode or size is
 * stored first and then goes through updateProfile(), which fetches the cell profile, resets both
 * maxima and reports the profile. A new arrangement is only stored. No profile is fetched in the
 * constructor, so the size bounds stay at 512 until updateProfile() first runs.
 */
#include "QMatrixWidget.h"

#include "CFPXFixture.h"
#include "CellColourOrders.h"
#include "QGraphicsViewPosition.h"
#include "QVexIntEdit.h"
#include "QVexStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// The whole matrix or strip is one fixture, and a fixture lives in one
// universe.
constexpr int kMatrixUniverseChannels = 512;

// The upper bound of 512 is provisional: it would suit one channel per cell in a single row, and
// updateProfile() narrows it once the cell's channel count is known.
QVexIntEdit *matrixSizeField(QWidget *parent, int value)
{
    auto *field = new QVexIntEdit(parent);
    field->setObjectName(QStringLiteral("SetupEdit"));
    field->setRange(2, kMatrixUniverseChannels);
    field->setValue(value);
    return field;
}

} // namespace

// The size fields take their start values from m_width and m_height. This works because the header
// declares those two members, with their defaults of 2, before the widgets; members are
// initialised in declaration order.
QMatrixWidget::QMatrixWidget(QWidget *parent)
    : QWidget(parent)
    , m_modeBox(CellColourOrders::makeComboBox(this))
    , m_widthEdit(matrixSizeField(this, m_width))
    , m_heightEdit(matrixSizeField(this, m_height))
    , m_positionView(new QGraphicsViewPosition(this, true))
{
    setObjectName(QStringLiteral("QMatrixWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(CellColourOrders::makeLabel(tr("Mode"), this));
    modeRow->addStretch(1);
    modeRow->addWidget(m_modeBox);
    layout->addLayout(modeRow);

    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(CellColourOrders::makeLabel(tr("Width") + QStringLiteral(" x ") + tr("Height"), this));
    sizeRow->addStretch(1);
    auto *sizeBox = new QWidget(this);
    sizeBox->setFixedWidth(QVexStyle::scaledLength(135));
    auto *sizeFields = new QHBoxLayout(sizeBox);
    sizeFields->setContentsMargins(0, 0, 0, 0);
    sizeFields->addWidget(m_widthEdit);
    sizeFields->addStretch(1);
    sizeFields->addWidget(CellColourOrders::makeLabel(QStringLiteral("X"), sizeBox));
    sizeFields->addStretch(1);
    sizeFields->addWidget(m_heightEdit);
    sizeRow->addWidget(sizeBox);
    layout->addLayout(sizeRow);

    auto *arrangementRow = new QHBoxLayout;
    arrangementRow->addWidget(CellColourOrders::makeLabel(tr("Arrangement"), this), 0, Qt::AlignTop);
    arrangementRow->addStretch(1);
    arrangementRow->addWidget(m_positionView);
    layout->addLayout(arrangementRow);
    layout->addSpacing(2);
    layout->addStretch(1);

    connect(m_modeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QMatrixWidget::onModeChanged);
    connect(m_widthEdit, &QVexIntEdit::valueChanged, this, &QMatrixWidget::onWidthChanged);
    connect(m_heightEdit, &QVexIntEdit::valueChanged, this, &QMatrixWidget::onHeightChanged);
    connect(m_positionView, &QGraphicsViewPosition::calculatePosition, this, &QMatrixWidget::onPositionChanged);
}

// Zero means that no profile is held yet. The callers test for it before they divide by the
// result.
int QMatrixWidget::cellChannels() const
{
    return m_cellProfile ? m_cellProfile->channelCount(CFPXFixture::CurrentMode) : 0;
}

void QMatrixWidget::updateProfile()
{
    m_cellProfile = CellColourOrders::profile(m_colourOrder);
    const int n = cellChannels();
    // Without channels there is no bound to compute, and the panel is not told of a profile
    // either.
    if (n <= 0)
        return;
    // Each side's maximum depends on the other side. The integer divisions round down, so the
    // product stays within the universe: 3 channels per cell and a height of 10 give 512 / 3 =
    // 170, then 170 / 10 = 17 columns, which use 510 channels.
    m_widthEdit->setMaximum(kMatrixUniverseChannels / n / m_height);
    m_heightEdit->setMaximum(kMatrixUniverseChannels / n / m_width);
    emit profileSelectionChanged(m_cellProfile);
}

void QMatrixWidget::onModeChanged(int index)
{
    m_colourOrder = index;
    updateProfile();
}

void QMatrixWidget::onWidthChanged(int value)
{
    m_width = value;
    if (const int n = cellChannels())
        m_heightEdit->setMaximum(kMatrixUniverseChannels / n / m_width);
    updateProfile();
}

void QMatrixWidget::onHeightChanged(int value)
{
    m_height = value;
    if (const int n = cellChannels())
        m_widthEdit->setMaximum(kMatrixUniverseChannels / n / m_height);
    updateProfile();
}

// The signal's argument is ignored and the value is read back from the view.
void QMatrixWidget::onPositionChanged(ePositionType eType)
{
    Q_UNUSED(eType)
    // The channel count does not change: the panel reads the arrangement
    // when it patches.
    m_arrangement = m_positionView->currentPosition();
}

void QMatrixWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
