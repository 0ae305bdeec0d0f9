/*
 * Builds a column of slider rows and converts between their state and a QVexColor. Each row below
 * the RGB one is paired with its component number in m_rows, which color(), setColor() and
 * componentRow() walk. An edit in a row surfaces as editingFinished() without a colour, so the
 * listener reads it with color(); setColor() reports through colorChanged() instead.
 */
#include "QWidgetControlColorSliders.h"

#include "QVexStyle.h"
#include "QWidgetColorSlider.h"
#include "QWidgetRGBColorSlider.h"
#include "QtVexWord.h"

#include <QApplication>
#include <QBoxLayout>
#include <QSignalBlocker>

// Every shape except VLine is treated as horizontal: it is named HLine and fixed in height.
QFrame *QWidgetControlColorSliders::createSeparator(QFrame::Shape shape, int thickness, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(shape == QFrame::VLine ? QStringLiteral("VLine") : QStringLiteral("HLine"));
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    if (shape == QFrame::VLine)
        line->setFixedWidth(thickness);
    else
        line->setFixedHeight(thickness);
    return line;
}

QWidgetControlColorSliders::QWidgetControlColorSliders(QWidget *parent)
    : QWidget(parent)
    , m_rgb(new QWidgetRGBColorSlider(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Truncated, not rounded: a device ratio of 1.5 gives 3, and 1.25 gives 2.
    const int lineHeight = int(2 * qApp->devicePixelRatio());

    layout->addWidget(m_rgb);
    connect(m_rgb, &QWidgetRGBColorSlider::editingFinished, this, &QWidgetControlColorSliders::editingFinished);
    layout->addWidget(createSeparator(QFrame::HLine, lineHeight, this));

    // The swatches are the reference colours the extra emitters mix in with.
    const struct
    {
        const char *name;
        QColor swatch;
        int component;
    } rows[] = {
        {"White", QColor(255, 255, 255), QVexColor::White},
        {"Warm White", QColor(254, 255, 178), QVexColor::WarmWhite},
        {"Cold White", QColor(223, 251, 253), QVexColor::ColdWhite},
        {"Amber", QColor(255, 190, 0), QVexColor::Amber},
        {"Ultraviolet", QColor(85, 12, 170), QVexColor::UltraViolet},
        {"Alpha", QColor(), QVexColor::Intensity},
    };
    const int count = int(sizeof(rows) / sizeof(rows[0]));
    for (int i = 0; i < count; ++i) {
        auto *slider = new QWidgetColorSlider(this, rows[i].swatch);
        slider->setName(QtVexWord::tr(rows[i].name));
        slider->setFixedHeight(QVexStyle::scaledLength(30));
        connect(slider, &QWidgetColorSlider::editingFinished, this, &QWidgetControlColorSliders::editingFinished);
        layout->addWidget(slider);
        // Separators go between the rows, so the last one has none below it.
        if (i + 1 < count)
            layout->addWidget(createSeparator(QFrame::HLine, lineHeight, this));
        // The pointer is borrowed: the panel owns the slider as its parent.
        m_rows.append({slider, rows[i].component});
    }
    layout->addStretch();
}

QWidgetColorSlider *QWidgetControlColorSliders::componentRow(int component) const
{
    for (const Row &row : m_rows) {
        if (row.component == component)
            return row.slider;
    }
    return nullptr;
}

QVexColor QWidgetControlColorSliders::color() const
{
    QVexColor color;
    if (m_rgb->isActive())
        color = m_rgb->color();
    // An inactive row is skipped rather than written as zero, so "not used" and "used at zero"
    // stay different in the result.
    for (const Row &row : m_rows) {
        if (row.slider->isActive())
            color.setComponent(row.component, row.slider->value());
    }
    return color;
}

void QWidgetControlColorSliders::setColor(const QVexColor &color)
{
    {
        const QSignalBlocker quiet(m_rgb);
        // One set channel is enough to switch the whole row on; a colour with only red set still
        // has its green and blue components read below.
        const bool hasRgb = color.isComponentSet(QVexColor::Red) || color.isComponentSet(QVexColor::Green)
                            || color.isComponentSet(QVexColor::Blue);
        if (hasRgb) {
            m_rgb->setColor(QVexColor::fromRgbF(color.component(QVexColor::Red), color.component(QVexColor::Green),
                                                color.component(QVexColor::Blue), 1.0f));
        }
        // Comes after the colour, so the row ends in this state whatever setting the colour did to
        // its switch.
        m_rgb->setActive(hasRgb);
    }
    for (const Row &row : qAsConst(m_rows)) {
        const QSignalBlocker quiet(row.slider);
        const bool isSet = color.isComponentSet(row.component);
        if (isSet)
            row.slider->setValue(color.component(row.component));
        row.slider->setActive(isSet);
    }
    // Read back from the rows, so listeners get what the panel now holds. The this-> is needed
    // because the parameter hides the method.
    emit colorChanged(this->color());
}
