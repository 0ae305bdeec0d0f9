/*
 * Shows and edits the settings of the timeline blocks that are selected, read from the timeline
 * manager at each refresh and each edit, so no block pointer is kept here. OnUpdateView() carries
 * data from the blocks to the controls with signals blocked. In the other direction the control
 * slots go through editBlocks(), which copies each block's settings, changes the copies and pushes
 * one EditBlockCommand. The waveform zoom goes around that path: it sets the height of the media
 * blocks directly and repaints the timeline view.
 */
#include "QSuperSceneProperties.h"

#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "FeatureBoardAccess.h"
#include "QElideLabel.h"
#include "QVexSlider.h"
#include "QVexSliderWithText.h"
#include "QVexStyle.h"
#include "QVexSwitchButton.h"
#include "QVexTimeEdit.h"
#include "QVexUndoCommand.h"
#include "IControllerWindow.h"
#include "QtTimeLineGenericView.h"
#include "QtTimeLineManager.h"
#include "QtTimeLineWidget.h"
#include "TimelineCommands.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The shortest content a block released from the tempo keeps playing.
constexpr int SuperScenePropertiesMinimumMs = 40;

int superScenePropertiesScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// Without a style instance the result is an invalid QColor.
QColor superScenePropertiesColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor();
}

QLabel *superScenePropertiesLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("PropertiesSubMenuLabel"));
    return label;
}

// Negative times are raised to zero first, because QTime wraps around midnight: -1 ms would
// otherwise show as 23:59:59.999.
QTime superScenePropertiesTime(const VEXTime &time)
{
    return QTime(0, 0).addMSecs(std::max(0, time.msecs()));
}

// The inverse of superScenePropertiesTime(): 00:01:02.500 becomes 500 + 2000 + 60000 = 62500 ms.
VEXTime superScenePropertiesVexTime(const QTime &t)
{
    return VEXTime::fromMSecs(t.msec() + 1000 * t.second() + 60000 * t.minute() + 3600000 * t.hour());
}

// Null when there is no manager, when its widget is of another type or when that widget has no
// view, so callers test it before connecting or repainting.
QtTimeLineGenericView *superScenePropertiesView()
{
    const QtTimeLineManager *manager = QtTimeLineManager::instance();
    auto *widget = manager ? qobject_cast<QtTimeLineWidget *>(manager->widget()) : nullptr;
    return widget ? widget->timeLineView() : nullptr;
}

} // namespace

QSuperSceneProperties::QSuperSceneProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QEditorProperties"));
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    m_mainLayout->addWidget(body);

    auto *header = new QWidget(body);
    header->setObjectName(QStringLiteral("BlockPropertiesWidget"));
    header->setFixedHeight(superScenePropertiesScaled(35));
    header->setContentsMargins(0, 0, 0, 0);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(superScenePropertiesScaled(11), 0, superScenePropertiesScaled(11), 0);
    headerLayout->addWidget(superScenePropertiesLabel(tr("BLOCK PROPERTIES").toUpper(), header));
    headerLayout->addStretch();
    bodyLayout->addWidget(header);

    auto *content = new QVBoxLayout;
    content->setAlignment(Qt::AlignTop);
    content->setSpacing(superScenePropertiesScaled(8));
    const int margin = superScenePropertiesScaled(11);
    content->setContentsMargins(margin, margin, margin, margin);
    bodyLayout->addLayout(content);

    m_nameLabel = new QElideLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("BlockNameLabel"));
    content->addWidget(m_nameLabel);
    m_startEdit = addTimeRow(content, tr("Start"), &QSuperSceneProperties::onStartTimeChanged);
    m_durationEdit = addTimeRow(content, tr("Duration"), &QSuperSceneProperties::onDurationTimeChanged);
    m_fadeInEdit = addTimeRow(content, tr("Fade In"), &QSuperSceneProperties::onFadeInTimeChanged);
    m_fadeOutEdit = addTimeRow(content, tr("Fade Out"), &QSuperSceneProperties::onFadeOutTimeChanged);

    m_conformSwitch = new QVexSwitchButton(this);
    m_conformSwitch->setObjectName(QStringLiteral("LoopSwitchButton"));
    // The tip is converted to rich text because Qt wraps rich text tool tips over several lines,
    // while plain text would stay on one long line.
    m_conformRow = addRow(content, tr("Conform to tempo"), m_conformSwitch,
                          Qt::convertFromPlainText(tr("When activated with Driving Mode set on BPM, the block content "
                                                      "will follow the global tempo"),
                                                   Qt::WhiteSpaceNormal));
    connect(m_conformSwitch, &QAbstractButton::toggled, this, &QSuperSceneProperties::onConformToTempoChanged);
    m_loopSwitch = new QVexSwitchButton(this);
    m_loopSwitch->setObjectName(QStringLiteral("LoopSwitchButton"));
    m_loopRow = addRow(content, tr("Loop"), m_loopSwitch, tr("Loop content of an extended block"));
    connect(m_loopSwitch, &QAbstractButton::toggled, this, &QSuperSceneProperties::onLoopSwitchToggled);

    m_waveformZoom = new QVexSliderWithText(0, QVexSliderWithText::IntegerType, this);
    m_waveformZoom->setFixedSize(superScenePropertiesScaled(150), superScenePropertiesScaled(16));
    m_waveformZoom->textField()->setFixedSize(superScenePropertiesScaled(30), superScenePropertiesScaled(16));
    QVexSlider *slider = m_waveformZoom->slider();
    slider->setFixedSize(superScenePropertiesScaled(116), superScenePropertiesScaled(16));
    slider->setObjectName(QStringLiteral("EffectPanelSlider"));
    m_waveformZoom->setSuffix(QStringLiteral("%"));
    const auto scaled = [](int length) { return double(superScenePropertiesScaled(length)); };
    slider->setHandleMetrics(scaled(7), scaled(2), scaled(4));
    slider->setColors(superScenePropertiesColor(26), superScenePropertiesColor(26), superScenePropertiesColor(33),
                      superScenePropertiesColor(34), superScenePropertiesColor(35));
    slider->setGroove(scaled(4), superScenePropertiesColor(41), scaled(3));
    m_waveformZoom->blockSignals(true);
    m_waveformZoom->setRange(0, 100);
    m_waveformZoom->setValue(1);
    m_waveformZoom->setDefaultValue(1);
    m_waveformZoom->blockSignals(false);
    m_waveformRow = addRow(content, tr("Waveform zoom"), m_waveformZoom);
    slider->setProperty("TouchName", tr("Waveform zoom"));
    connect(m_waveformZoom, QOverload<int>::of(&QVexSliderWithText::valueChanging), this,
            &QSuperSceneProperties::onWaveformZoomChanged);
    // Hidden until OnUpdateView() finds a media block in the selection.
    m_waveformRow->hide();
}

// Puts a label on the left and the control on the right of a new row widget. The row becomes the
// control's parent and is returned, so that hiding it takes away label and control together.
QWidget *QSuperSceneProperties::addRow(QVBoxLayout *layout, const QString &label, QWidget *control,
                                       const QString &toolTip)
{
    auto *row = new QWidget(this);
    // Set on the row, the tip appears over the label as well as over the control.
    row->setToolTip(toolTip);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(superScenePropertiesLabel(label, row));
    rowLayout->addStretch();
    control->setParent(row);
    rowLayout->addWidget(control);
    layout->addWidget(row);
    return row;
}

// The slot comes in as a member pointer, so the four time rows share this code and differ only in
// label and handler. It is connected to userTimeChanged, the signal for times entered by the user.
QVexTimeEdit *QSuperSceneProperties::addTimeRow(QVBoxLayout *layout, const QString &label,
                                                void (QSuperSceneProperties::*slot)(QTime))
{
    auto *edit = new QVexTimeEdit(this, 2);
    // A block of an hour or more shows its whole length.
    edit->setHoursVisible(true);
    addRow(layout, label, edit);
    connect(edit, &QVexTimeEdit::userTimeChanged, this, slot);
    return edit;
}

// Null and blocks of any other kind count as not empty, so media blocks pass the filters built on
// this test.
bool QSuperSceneProperties::isEmptySceneBlock(const CSuperSceneTLBlock *block)
{
    if (!block || block->kind() != CSuperSceneTLBlock::KindScene)
        return false;
    const auto *sceneBlock = dynamic_cast<const CSuperSceneTLBlockScene *>(block);
    const CSceneLive *scene = sceneBlock ? sceneBlock->scene() : nullptr;
    // A block that claims the scene kind but fails the cast ends up here with a null scene and
    // counts as empty too.
    return !scene || scene->racks().isEmpty();
}

// Keeps the manager's order, which matters because OnUpdateView() shows the values of the last
// block. Timeline blocks of other types are left out, and without a manager the list is empty,
// which the panel shows as no selection.
QList<CSuperSceneTLBlock *> QSuperSceneProperties::selectedBlocks() const
{
    QList<CSuperSceneTLBlock *> blocks;
    if (const QtTimeLineManager *manager = QtTimeLineManager::instance()) {
        for (CTimeLineBlock *block : manager->selectedBlocks()) {
            if (auto *superBlock = dynamic_cast<CSuperSceneTLBlock *>(block))
                blocks << superBlock;
        }
    }
    return blocks;
}

void QSuperSceneProperties::OnUpdateView()
{
    const QList<CSuperSceneTLBlock *> blocks = selectedBlocks();
    const QList<QWidget *> controls{m_conformSwitch, m_loopSwitch, m_startEdit, m_durationEdit, m_fadeInEdit,
                                    m_fadeOutEdit};
    // The slots behind these controls push undo commands, so a signal let through while the values
    // are filled in would record an edit nobody made. The earlier blocking state of each control
    // is kept and put back at the end, in the same order as the list.
    QList<bool> blocked;
    for (QWidget *control : controls)
        blocked << control->blockSignals(true);
    m_waveformZoom->blockSignals(true);

    const QString sheet = QStringLiteral("QLabel{color: %0;}");
    // One block shows its own name in its own colour; none or several show a fixed text in a
    // colour of the style.
    if (blocks.size() == 1) {
        const int width = this->width() - superScenePropertiesScaled(56);
        m_nameLabel->setText(fontMetrics().elidedText(blocks.first()->name(), Qt::ElideRight, width, Qt::TextShowMnemonic));
        m_nameLabel->setStyleSheet(sheet.arg(blocks.first()->color().name()));
    } else {
        m_nameLabel->setText(blocks.isEmpty() ? tr("No Selection") : tr("Multi Selection"));
        m_nameLabel->setStyleSheet(sheet.arg(superScenePropertiesColor(6).name()));
    }

    // The zoom shown is the height shared by the selected media blocks. Each later one is compared
    // with the first, and a single difference resets the height to 1: heights 0.5, 0.7 and 0.5
    // give 1, so the slider shows 0.
    const CSuperSceneTLBlockMedia *firstMedia = nullptr;
    float height = 1.0f;
    for (const CSuperSceneTLBlock *block : blocks) {
        const auto *media = dynamic_cast<const CSuperSceneTLBlockMedia *>(block);
        if (!media)
            continue;
        if (!firstMedia) {
            firstMedia = media;
            height = media->height();
        } else if (media->height() != firstMedia->height()) {
            height = 1.0f;
        }
    }
    m_waveformRow->setVisible(firstMedia != nullptr);
    // Height and zoom run in opposite directions: a height of 0.75 shows as 25 percent. Without
    // media blocks the height is still 1 and the hidden slider is set to 0.
    m_waveformZoom->setValue(int((1.0f - height) * 100.0f));

    const QList<QVexTimeEdit *> times{m_startEdit, m_durationEdit, m_fadeInEdit, m_fadeOutEdit};
    // With nothing selected the times are zeroed and disabled, and the switches are disabled but
    // keep the state they last showed.
    if (blocks.isEmpty()) {
        for (QVexTimeEdit *edit : times) {
            edit->setEnabled(false);
            edit->setTime(QTime(0, 0));
        }
        m_conformSwitch->setEnabled(false);
        m_loopSwitch->setEnabled(false);
    } else {
        // One empty scene block in the selection disables both switches. The loop switch also
        // needs all the blocks to conform to tempo, which matches the filter in
        // onLoopSwitchToggled().
        bool anyEmptyScene = false;
        bool allConform = true;
        for (const CSuperSceneTLBlock *block : blocks) {
            anyEmptyScene = anyEmptyScene || isEmptySceneBlock(block);
            allConform = allConform && block->conformToTempo();
        }
        m_conformSwitch->setEnabled(!anyEmptyScene);
        m_loopSwitch->setEnabled(allConform && !anyEmptyScene);
        // With several blocks selected, the last one supplies the values shown; differences
        // between the blocks are not marked.
        STimeLineBlockSettings last;
        blocks.last()->getProperties(last);
        m_conformSwitch->setState(last.conformToTempo ? 1 : 0);
        m_loopSwitch->setState(last.allowLoop ? 1 : 0);
        for (QVexTimeEdit *edit : times)
            edit->setEnabled(true);
        m_startEdit->setTime(superScenePropertiesTime(last.start));
        m_durationEdit->setTime(superScenePropertiesTime(last.duration));
        m_fadeInEdit->setTime(superScenePropertiesTime(last.fadeIn));
        m_fadeOutEdit->setTime(superScenePropertiesTime(last.fadeOut));
    }

    m_waveformZoom->blockSignals(false);
    for (int i = 0; i < controls.size(); ++i)
        controls.at(i)->blockSignals(blocked.at(i));
}

void QSuperSceneProperties::onBlockSelected()
{
    OnUpdateView();
}

// Each block's full settings are read first and change() alters only what it has to, so a new
// fade-in leaves every block its own start, duration and fade-out. A null filter lets all selected
// blocks through. The two lists run in parallel: the settings at an index belong to the block at
// that index.
void QSuperSceneProperties::editBlocks(const std::function<bool(const CSuperSceneTLBlock *)> &filter,
                                       const std::function<void(const CSuperSceneTLBlock *, STimeLineBlockSettings &)> &change)
{
    QList<CSuperSceneTLBlock *> blocks;
    QList<STimeLineBlockSettings> settings;
    for (CSuperSceneTLBlock *block : selectedBlocks()) {
        if (filter && !filter(block))
            continue;
        STimeLineBlockSettings s;
        block->getProperties(s);
        change(block, s);
        blocks << block;
        settings << s;
    }
    // If the filter rejected everything, no command is pushed and the undo history gets no step
    // without effect.
    if (blocks.isEmpty())
        return;
    auto *command = new EditBlockCommand(blocks, settings, nullptr, IControllerWindow::installed());
    // Connected before the push, so that an updateView emitted while the command is being pushed
    // already reaches the timeline view.
    if (QtTimeLineGenericView *view = superScenePropertiesView())
        connect(command, &QVexUndoCommand::updateView, view, &QtTimeLineGenericView::onUpdateControl);
    pushUndoCommand(command);
}

// Changes only the record passed in; the block is read for its natural length and its speed. The
// two flags are cleared even when the block has no content and the times below stay as they were.
void QSuperSceneProperties::releaseFromTempo(const CSuperSceneTLBlock *block, STimeLineBlockSettings &s)
{
    s.conformToTempo = false;
    s.allowLoop = false;
    const int content = block->naturalContentDuration();
    // Without content there is no length to play it at normal speed.
    if (content <= 0)
        return;
    // The position is multiplied by the block's speed to get the place in the content at normal
    // speed. With 10000 ms of content, position 2000 and speed 1.5, the new position is 3000, the
    // duration 7000 and the loop count 0.7.
    const int scaled = int(std::lround(double(s.position.msecs()) * double(block->speed())));
    // The upper limit leaves the minimum length to play: with 10000 ms of content, 9990 is pulled
    // back to 9960 and 40 ms remain. The outer max covers content shorter than the minimum: for 30
    // ms the limit would be -10, so the position becomes 0 and the duration 40, with a loop count
    // above 1.
    const int position = std::max(0, std::min(scaled, content - SuperScenePropertiesMinimumMs));
    const int length = std::max(SuperScenePropertiesMinimumMs, content - position);
    s.position = VEXTime::fromMSecs(position);
    s.loopCount = float(length) / float(content);
    s.duration = VEXTime::fromMSecs(length);
}

// The two directions are not symmetrical: switching on only sets the flag and keeps position,
// duration and loop count, while switching off recalculates them for each block.
void QSuperSceneProperties::onConformToTempoChanged(bool on)
{
    editBlocks([](const CSuperSceneTLBlock *block) { return !isEmptySceneBlock(block); },
               [on](const CSuperSceneTLBlock *block, STimeLineBlockSettings &s) {
                   if (on)
                       s.conformToTempo = true;
                   else
                       releaseFromTempo(block, s);
               });
}

// Blocks that do not conform to tempo are skipped, in line with releaseFromTempo(), which clears
// the loop flag together with the tempo flag.
void QSuperSceneProperties::onLoopSwitchToggled(bool on)
{
    editBlocks([](const CSuperSceneTLBlock *block) { return block->conformToTempo() && !isEmptySceneBlock(block); },
               [on](const CSuperSceneTLBlock *, STimeLineBlockSettings &s) { s.allowLoop = on; });
}

void QSuperSceneProperties::onWaveformZoomChanged(int value)
{
    // The slider's percentage becomes a height: 25 gives 0.75 and 0 gives the full height of 1.
    const float zoom = float(1.0 - double(value) / 100.0);
    for (CSuperSceneTLBlock *block : selectedBlocks()) {
        if (auto *media = dynamic_cast<CSuperSceneTLBlockMedia *>(block))
            media->setHeight(std::max(0.01f, std::min(1.0f, zoom)));
    }
    // No command is pushed here that could refresh the timeline, so the view is told to repaint
    // directly.
    if (QtTimeLineGenericView *view = superScenePropertiesView())
        view->onForceRepaint();
}

void QSuperSceneProperties::onStartTimeChanged(QTime t)
{
    // The time is absolute, not an offset: every selected block gets the same start. The duration
    // and fade handlers below work in the same way.
    editBlocks(nullptr, [t](const CSuperSceneTLBlock *, STimeLineBlockSettings &s) {
        s.start = superScenePropertiesVexTime(t);
    });
}

void QSuperSceneProperties::onDurationTimeChanged(QTime t)
{
    editBlocks(nullptr, [t](const CSuperSceneTLBlock *, STimeLineBlockSettings &s) {
        s.duration = superScenePropertiesVexTime(t);
    });
}

void QSuperSceneProperties::onFadeInTimeChanged(QTime t)
{
    editBlocks(nullptr, [t](const CSuperSceneTLBlock *, STimeLineBlockSettings &s) {
        s.fadeIn = superScenePropertiesVexTime(t);
    });
}

void QSuperSceneProperties::onFadeOutTimeChanged(QTime t)
{
    editBlocks(nullptr, [t](const CSuperSceneTLBlock *, STimeLineBlockSettings &s) {
        s.fadeOut = superScenePropertiesVexTime(t);
    });
}

// Needed for a style sheet's background and border to show on a plain QWidget subclass.
void QSuperSceneProperties::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
