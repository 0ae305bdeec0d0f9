/*
 * Lists library notices and shows the lines of the chosen one. Records collect in m_notices, and
 * showLibraries rebuilds both the combo box and the details panel from them. A new choice in the
 * combo box leads back to showLibraries, so there is one path for the first display and for every
 * change.
 */
#include "QLicenceWidget.h"

#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

void licenceWidgetSpacing(QBoxLayout *layout)
{
    const int gap = QVexStyle::scaledLength(10);
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->setSpacing(gap);
}

} // namespace

SNoticeEntry::SNoticeEntry(const QString &key, const QString &value) : key(key), value(value)
{
}

// The target goes into value and the visible words into linkText; showLibraries joins them into an
// anchor.
SNoticeEntry::SNoticeEntry(const QString &key, const QString &link, const QString &linkText)
    : key(key), isLink(true), value(link), linkText(linkText)
{
}

SNoticeEntry::SNoticeEntry(const QString &text) : isText(true), value(text)
{
}

QLicenceWidget::QLicenceWidget(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    licenceWidgetSpacing(m_layout);
    m_heading = new QLabel(QtVexWord::tr("This software is using the following libraries") + QStringLiteral(":"), this);
    m_layout->addWidget(m_heading);
    m_libraries = new QComboBox(this);
    m_layout->addWidget(m_libraries);
    connect(m_libraries, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QLicenceWidget::onCurrentLibraryIndexChanged);
}

void QLicenceWidget::addLibrary(const SLibraryNotice &library)
{
    m_notices.append(library);
}

void QLicenceWidget::showLibraries()
{
    if (m_details) {
        // The old panel is taken out and hidden at once because deleteLater waits for the event
        // loop; until then it would show beside the new one. The null pointer keeps the early
        // return below from leaving a dangling one.
        m_layout->removeWidget(m_details);
        m_details->hide();
        m_details->deleteLater();
        m_details = nullptr;
    }
    // Read before the combo box is cleared, which loses the choice. An unfilled combo box has
    // index -1, which becomes 0, the first library; with no libraries at all the function ends
    // here.
    const int index = qMax(m_libraries->currentIndex(), 0);
    if (index >= m_notices.size())
        return;
    {
        // Clearing and filling change the current index. Unblocked, each change would call
        // showLibraries again from within itself.
        const QSignalBlocker quiet(m_libraries);
        m_libraries->clear();
        for (const SLibraryNotice &notice : qAsConst(m_notices))
            m_libraries->addItem(notice.name);
        m_libraries->setCurrentIndex(index);
    }

    m_details = new QWidget(this);
    auto *details = new QVBoxLayout(m_details);
    licenceWidgetSpacing(details);
    m_layout->addWidget(m_details, 1);

    bool hasText = false;
    for (const SNoticeEntry &entry : m_notices.at(index).entries) {
        // Tested first: a licence text has no label and takes the full width, with a share of the
        // spare height.
        if (entry.isText) {
            auto *text = new QTextEdit(m_details);
            text->setReadOnly(true);
            text->setPlainText(entry.value);
            // The style sheet's bold text font would win over setFont.
            text->setStyleSheet(QStringLiteral("QTextEdit{font-family:\"Courier\";font-size:%1pt;font-weight:normal;}")
                                    .arg(QVexStyle::scaledLength(10)));
            details->addWidget(text, 1);
            hasText = true;
            continue;
        }
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(entry.key + QStringLiteral(":"), m_details));
        auto *value = new QLabel(m_details);
        if (entry.isLink) {
            // Both values go in with one arg call, so a "%20" inside the link is not taken for a
            // place marker, as it would be by a second call.
            QString anchor = QStringLiteral("<a href=\"%1\">%2</a>").arg(entry.value, entry.linkText);
            // Rich text takes Qt's own link blue, which does not read on the
            // style's dark panels, whatever the label's palette says.
            if (const QVexStyle *style = QVexStyle::instance())
                anchor.insert(2, QStringLiteral(" style=\"color:%1\"").arg(style->color(72).name()));
            // Position 2 is just behind "<a", so the colour becomes the anchor's first attribute.
            value->setText(anchor);
            value->setTextFormat(Qt::RichText);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                           | Qt::LinksAccessibleByKeyboard);
            value->setOpenExternalLinks(true);
        } else {
            value->setText(entry.value);
        }
        row->addWidget(value, 1, Qt::AlignLeft);
        details->addLayout(row);
    }
    // Without a licence text the lines keep to the top.
    if (!hasText)
        details->addStretch();
    update();
}

void QLicenceWidget::onCurrentLibraryIndexChanged(int)
{
    // The index is not needed, as showLibraries asks the combo box itself. The call is virtual, so
    // an override runs on a new choice too.
    showLibraries();
}

void QLicenceWidget::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass does not draw its style sheet background by itself; it has to ask
    // the style for it here.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QLicenceWidget.cpp"
