/*
 * Lets the user pick a colour order and an LED count, and announces the matching LED profile. Both
 * edits store their value and go through updateProfile, which looks the profile up again, adapts
 * the highest count to its channels and emits profileSelectionChanged.
 */
#include "QStripWidget.h"

#include "CFPXFixture.h"
#include "CellColourOrders.h"
#include "QVexIntEdit.h"
#include "QVexStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

constexpr int kStripUniverseChannels = 512;

} // namespace

QStripWidget::QStripWidget(QWidget *parent)
    : QWidget(parent)
    , m_modeBox(CellColourOrders::makeComboBox(this))
    , m_ledEdit(new QVexIntEdit(this))
{
    setObjectName(QStringLiteral("QStripWidget"));
    m_ledEdit->setObjectName(QStringLiteral("SetupEdit"));
    m_ledEdit->setMinimumWidth(QVexStyle::scaledLength(135));
    // The range and value are set before the connections below, so filling the editor does not
    // call onNumLEDSChanged during construction.
    m_ledEdit->setRange(2, kStripUniverseChannels);
    m_ledEdit->setValue(m_numberOfLeds);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(CellColourOrders::makeLabel(tr("Mode"), this));
    modeRow->addStretch(1);
    modeRow->addWidget(m_modeBox);
    layout->addLayout(modeRow);
    auto *ledRow = new QHBoxLayout;
    ledRow->addWidget(CellColourOrders::makeLabel(tr("Number of LEDS"), this));
    ledRow->addStretch(1);
    ledRow->addWidget(m_ledEdit);
    layout->addLayout(ledRow);

    connect(m_modeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QStripWidget::onModeChanged);
    connect(m_ledEdit, &QVexIntEdit::valueChanged, this, &QStripWidget::onNumLEDSChanged);
}

void QStripWidget::updateProfile()
{
    m_ledProfile = CellColourOrders::profile(m_colourOrder);
    const int n = m_ledProfile ? m_ledProfile->channelCount(CFPXFixture::CurrentMode) : 0;
    // Without a profile or channels nothing is announced, and the division below never sees zero.
    if (n <= 0)
        return;
    // Whole LEDs that fit one universe: 3 channels each give 512 / 3 = 170, 4 channels give 128.
    m_ledEdit->setMaximum(kStripUniverseChannels / n);
    emit profileSelectionChanged(m_ledProfile);
}

void QStripWidget::onModeChanged(int index)
{
    m_colourOrder = index;
    updateProfile();
}

void QStripWidget::onNumLEDSChanged(int value)
{
    m_numberOfLeds = value;
    updateProfile();
}

void QStripWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
