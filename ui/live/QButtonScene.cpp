#include "QButtonScene.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CZentrova5Project.h"
#include "LiveWindowAccess.h"
#include "QSingleton.h"
#include "QTimerLocker.h"
#include "QTouchToMouseEventFilter.h"
#include "QVexStyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <cstring>

namespace {

constexpr int kBlinkMs = 500;

QColor buttonSceneColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

int buttonSceneScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

QFont buttonSceneNameFont()
{
    QFont font(QStringLiteral("Open Sans Semibold"));
    font.setPixelSize(buttonSceneScaled(12));
    return font;
}

// The whole fade as the engine plays it: each selected beam starts one
// phase after the previous one.
VEXTime buttonSceneFadeTotal(const CSceneLive *scene, bool fadeIn)
{
    const CLiveSettings &settings = scene->liveSettings();
    const int fade = (fadeIn ? scene->fadeInTime() : scene->fadeOutTime()).msecs();
    const int phase = (fadeIn ? settings.phaseIn() : settings.phaseOut()).msecs();
    const int beams = scene->beamSelection().count();
    return VEXTime::fromMSecs(phase > 0 && beams > 0 ? phase * (beams - 1) + fade : fade);
}

// The characters of every running time: "00m01s00", "1h02m03", "005/016".
constexpr char kTimeCharacters[] = "0123456789hms/";
constexpr int kTimeCharacterCount = int(sizeof(kTimeCharacters)) - 1;

// The glyphs of one line of text as drawText lays it out; empty unless the
// line is one run of one glyph per character, all on the baseline.
QGlyphRun buttonSceneShaped(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != text.size())
        return QGlyphRun();
    for (const QPointF &at : runs.first().positions()) {
        if (at.y() != line.ascent())
            return QGlyphRun();
    }
    return runs.first();
}

} // namespace

// Each time character's glyph in one font and the step to the next glyph
// for every character that may follow it, as the shaper places them.
// Shaping the time again on each tick was most of the button's paint; put
// glyph after glyph with these steps, the time lands where the shaper puts
// it, kerning included. A font whose shaper does more than kern pairs of
// these characters (substitutes a glyph, moves one off its baseline, or
// places a glyph by more than its neighbour) has no table, and its times
// are drawn as text.
class QButtonScene::TimeGlyphs
{
public:
    static std::shared_ptr<const TimeGlyphs> forFont(const QFont &font)
    {
        static QHash<QString, std::shared_ptr<const TimeGlyphs>> fonts;
        const QString key = font.key();
        auto found = fonts.constFind(key);
        if (found == fonts.constEnd())
            found = fonts.insert(key, make(font));
        return *found;
    }

    // False for a text with any other character.
    bool place(const QString &text, QGlyphRun *run) const
    {
        QVector<quint32> glyphs(text.size());
        QVector<QPointF> positions(text.size());
        qreal x = 0;
        int before = -1;
        for (int i = 0; i < text.size(); ++i) {
            const int at = indexOf(text.at(i));
            if (at < 0)
                return false;
            if (before >= 0)
                x += step[before][at];
            glyphs[i] = glyph[at];
            positions[i] = QPointF(x, 0);
            before = at;
        }
        run->setRawFont(rawFont);
        run->setGlyphIndexes(glyphs);
        run->setPositions(positions);
        return true;
    }

    // The pixels that the characters from the first one that differs on
    // to the end of either text cover, painted from the baseline point:
    // all that differs between the two. Null when the texts are equal, or
    // for a text with another character.
    QRectF changedInk(const QString &before, const QString &after) const
    {
        int same = 0;
        while (same < before.size() && same < after.size() && before.at(same) == after.at(same))
            ++same;
        QRectF ink;
        for (const QString *text : {&before, &after}) {
            qreal x = 0;
            int previous = -1;
            for (int i = 0; i < text->size(); ++i) {
                const int at = indexOf(text->at(i));
                if (at < 0)
                    return QRectF();
                if (previous >= 0)
                    x += step[previous][at];
                previous = at;
                // The glyphs before the first difference stand where they
                // stood and look as they looked.
                if (i >= same)
                    ink |= bounds[at].translated(x, 0);
            }
        }
        return ink;
    }

private:
    QRawFont rawFont;
    quint32 glyph[kTimeCharacterCount] = {};
    qreal step[kTimeCharacterCount][kTimeCharacterCount] = {};
    // Each glyph's outline from its origin on the baseline.
    QRectF bounds[kTimeCharacterCount];

    static int indexOf(QChar c)
    {
        const char *found = c.unicode() < 128 && c.unicode() != 0
                                ? std::strchr(kTimeCharacters, char(c.unicode()))
                                : nullptr;
        return found ? int(found - kTimeCharacters) : -1;
    }

    static QString text(std::initializer_list<int> characters)
    {
        QString line;
        for (int c : characters)
            line += QLatin1Char(kTimeCharacters[c]);
        return line;
    }

    // Whether the shaper puts the characters where place() puts them.
    bool placesAsShaped(const QString &line, const QFont &font) const
    {
        const QGlyphRun shaped = buttonSceneShaped(line, font);
        QGlyphRun placed;
        if (shaped.glyphIndexes().isEmpty() || shaped.rawFont() != rawFont || !place(line, &placed))
            return false;
        const QVector<QPointF> at = shaped.positions();
        const QVector<QPointF> expected = placed.positions();
        for (int i = 0; i < line.size(); ++i) {
            if (shaped.glyphIndexes().at(i) != placed.glyphIndexes().at(i) || at.at(i).x() != expected.at(i).x())
                return false;
        }
        return true;
    }

    static std::shared_ptr<const TimeGlyphs> make(const QFont &font)
    {
        auto table = std::make_shared<TimeGlyphs>();
        for (int c = 0; c < kTimeCharacterCount; ++c) {
            const QGlyphRun shaped = buttonSceneShaped(text({c}), font);
            if (shaped.glyphIndexes().isEmpty() || shaped.glyphIndexes().first() == 0)
                return nullptr;
            if (c == 0)
                table->rawFont = shaped.rawFont();
            table->glyph[c] = shaped.glyphIndexes().first();
            table->bounds[c] = table->rawFont.boundingRect(table->glyph[c]);
        }
        for (int a = 0; a < kTimeCharacterCount; ++a) {
            for (int b = 0; b < kTimeCharacterCount; ++b) {
                const QGlyphRun shaped = buttonSceneShaped(text({a, b}), font);
                if (shaped.glyphIndexes().isEmpty())
                    return nullptr;
                table->step[a][b] = shaped.positions().at(1).x() - shaped.positions().at(0).x();
            }
        }
        // Every pair alone and within every three: a glyph moved by more
        // than the one after it shows there.
        for (int a = 0; a < kTimeCharacterCount; ++a) {
            for (int b = 0; b < kTimeCharacterCount; ++b) {
                if (!table->placesAsShaped(text({a, b}), font))
                    return nullptr;
                for (int c = 0; c < kTimeCharacterCount; ++c) {
                    if (!table->placesAsShaped(text({a, b, c}), font))
                        return nullptr;
                }
            }
        }
        return table;
    }
};

void QButtonScene::paintTimeText(QPainter &painter, const QPointF &baseline, const QString &text)
{
    paintTimeText(painter, baseline, text, TimeGlyphs::forFont(painter.font()).get());
}

bool QButtonScene::placesTimeGlyphs(const QFont &font)
{
    return TimeGlyphs::forFont(font) != nullptr;
}

void QButtonScene::paintTimeText(QPainter &painter, const QPointF &baseline, const QString &text,
                                 const TimeGlyphs *glyphs)
{
    QGlyphRun run;
    if (glyphs && glyphs->place(text, &run))
        painter.drawGlyphRun(baseline, run);
    else
        painter.drawText(baseline, text);
}

QButtonScene::QButtonScene(CSceneLive *scene, QWidget *parent, QObject *dragReceiver)
    : QWidget(parent)
    , pScene(scene)
    , color(scene ? scene->color() : QColor())
    , iStripWidth(buttonSceneScaled(20))
    , pDragReceiver(dragReceiver)
{
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    if (scene) {
        const CLiveSettings &settings = scene->liveSettings();
        bHasRack = !scene->racks().isEmpty();
        bFlash = settings.flash();
        iLoopMode = settings.loopMode();
        bJump = scene->releaseSettings().jumpMode != SceneReleaseSettings::JumpNone && iLoopMode == 1;
        bShowLoops = iLoopMode == 1 && bHasRack;
        iLoops = int(settings.loopCount() + 1.0f);
    }
    pBlinkTimer = new QTimer(this);
    pBlinkTimer->setInterval(kBlinkMs);

    QButtonScene::setScene(scene);
    setReduced(scene && scene->bank() && scene->bank()->isCollapsed());

    if (IControllerWindow *window = IControllerWindow::installed())
        connect(window->refreshTimer(), &QTimer::timeout, this, &QButtonScene::onTimerUpdate);
    connect(pBlinkTimer, &QTimer::timeout, this, &QButtonScene::onTimerTimeOut);
    if (pDragReceiver
        && pDragReceiver->metaObject()->indexOfSlot("onDragStart(QPoint,QButtonScene*)") >= 0)
        connect(this, SIGNAL(dragStart(QPoint, QButtonScene *)), pDragReceiver,
                SLOT(onDragStart(QPoint, QButtonScene *)));

    setAttribute(Qt::WA_AcceptTouchEvents);
    // The picture fills every device pixel of the button with an opaque
    // colour, so the page behind it need not be painted first, which a
    // running time would ask for on every tick.
    setAttribute(Qt::WA_OpaquePaintEvent);
    installEventFilter(QSingleton<QTouchToMouseEventFilter>::instance());
}

QButtonScene::~QButtonScene()
{
    delete pCache;
}

void QButtonScene::dropCache()
{
    delete pCache;
    pCache = nullptr;
    bLookChanged = true;
}

void QButtonScene::setScene(CSceneLive *scene)
{
    pScene = scene;
    color = scene ? scene->color() : QColor();
    dropCache();
}

void QButtonScene::setActive(bool on)
{
    if (on == bActive)
        return;
    bActive = on;
    dropCache();
    updateFromScene();
}

void QButtonScene::setBlinking(bool on)
{
    if (on)
        pBlinkTimer->start();
    else
        pBlinkTimer->stop();
}

bool QButtonScene::isBlinking() const
{
    return pBlinkTimer->isActive();
}

void QButtonScene::setSelected(bool selected)
{
    if (selected == bSelected)
        return;
    bSelected = selected;
    dropCache();
}

void QButtonScene::setReduced(bool reduced)
{
    bReduced = reduced;
    setFixedSize(buttonSceneScaled(140), buttonSceneScaled(reduced ? 27 : 60));
    dropCache();
    updateFromScene();
}

void QButtonScene::OnUpdateView()
{
    updateFromScene();
}

void QButtonScene::updateFromScene()
{
    if (!pScene)
        return;
    IControllerWindow *window = IControllerWindow::installed();
    if (!pScene->isVisible() && !(window && window->editedScene() == pScene)) {
        hide();
        return;
    }
    if (isHidden())
        show();

    const QString type = pScene->contentName();
    if (pScene->name() != strName || type != strType || pScene->color() != color) {
        strName = pScene->name();
        strType = type;
        color = pScene->color();
        dropCache();
        const int nameArea = buttonSceneScaled(bSuperScene ? 88 : 108);
        const int nameWidth = QFontMetrics(buttonSceneNameFont()).size(Qt::TextSingleLine, strName).width();
        setToolTip(nameWidth > nameArea ? strName : QString());
    }
    bSuperScene = pScene->sceneType() == CSceneWithRack::TypeSuperScene;

    if (bReduced) {
        bFlash = false;
        bJump = false;
        bHasRack = false;
        bShowLoops = false;
    } else {
        const CLiveSettings &settings = pScene->liveSettings();
        const bool flash = settings.flash();
        if (flash != bFlash) {
            bFlash = flash;
            dropCache();
        }
        const bool hasRack = !pScene->racks().isEmpty();
        const bool showLoops = settings.loopMode() == 1 && hasRack;
        if (showLoops != bShowLoops || float(iLoops) != settings.loopCount() + 1.0f) {
            bShowLoops = showLoops;
            iLoops = int(settings.loopCount() + 1.0f);
            dropCache();
        }
        if (hasRack != bHasRack || settings.loopMode() != iLoopMode) {
            bHasRack = hasRack;
            iLoopMode = settings.loopMode();
            dropCache();
        }
        const bool jump = pScene->releaseSettings().jumpMode != SceneReleaseSettings::JumpNone
                          && settings.loopMode() == 1;
        if (jump != bJump) {
            bJump = jump;
            dropCache();
        }
    }
    // Nothing to repaint unless the look changed since the last refresh:
    // the bank tabs refresh every button after every command.
    if (bLookChanged) {
        bLookChanged = false;
        update();
    }
}

void QButtonScene::onTimerUpdate()
{
    if (!pScene || !isVisible())
        return;
    int progressTicks = 0;
    QString text;
    int barMax = 0;
    bool showBar = false;
    bool empties = false;
    bool repaint = false;

    const int fade = pScene->fadeState();
    if (fade == CScene::FadeIn || fade == CScene::FadeOut) {
        const bool in = fade == CScene::FadeIn;
        if (!isBlinking())
            setBlinking(true);
        const CAtomicTime &elapsed = in ? pScene->fadeInElapsed() : pScene->fadeOutElapsed();
        const VEXTime done = elapsed;
        progressTicks = done.ticks();
        text = done.toString(false);
        // A fade-in reaches its last tick one tick before its length.
        barMax = buttonSceneFadeTotal(pScene, in).ticks() - (in ? 1 : 0);
        if (in && !bActive) {
            const QSignalBlocker blocker(this);
            setActive(true);
            repaint = true;
        }
        showBar = true;
        empties = !in;
    } else {
        if (isBlinking())
            setBlinking(false);
        if (bBlinkOn) {
            bBlinkOn = false;
            dropCache();
            repaint = true;
        }
        const VEXTime position = pScene->currentTime();
        progressTicks = position.ticks();
        if (pScene->isPlaying() && !pScene->racks().isEmpty()) {
            const CLiveSettings &settings = pScene->liveSettings();
            const int duration = pScene->duration().msecs();
            const int durationTicks = duration / VEXTime::msecsPerTick;
            // A scene of no length or a division of none has no beat, and a
            // scene of no length no bar: both would divide by zero.
            bool barValid = durationTicks > 0;
            if (settings.playTrigger() == CLiveSettings::TriggerBpm) {
                const int division = int(settings.playDivision());
                if (division > 0 && durationTicks > 0) {
                    const int beat =
                        int(std::floor(double(position.msecs()) / (double(duration) / double(division))));
                    text = QStringLiteral("%1/%2")
                               .arg(beat + 1, 3, 10, QLatin1Char('0'))
                               .arg(division, 3, 10, QLatin1Char('0'));
                } else {
                    barValid = false;
                }
            } else {
                text = position.toString(false);
            }
            if (barValid) {
                if (durationTicks < progressTicks)
                    progressTicks %= durationTicks;
                barMax = durationTicks - 1;
                showBar = true;
            }
        }
        if (pScene->isPlaying() != bActive) {
            const QSignalBlocker blocker(this);
            setActive(pScene->isPlaying());
            repaint = true;
        }
    }
    // A beat's text stays for several ticks while the bar moves on, and the
    // bar moves by a pixel only every few ticks of a long scene.
    const bool barMoved = showBar && bShowProgress && barMax == iProgressMax
                          && progressFilled(progressTicks) != progressFilled(iProgress);
    iProgress = progressTicks;

    if (showBar != bShowProgress || empties != bFadeOut || barMax != iProgressMax) {
        bShowProgress = showBar;
        bFadeOut = empties;
        iProgressMax = barMax;
        strTime = text;
        update();
    } else if (repaint) {
        strTime = text;
        update();
    } else if (text != strTime || barMoved) {
        // A running time changes a character or two of its text, the last
        // ones mostly, and now and then a pixel of the bar beneath it: those
        // alone are painted again, every tick. The rest of the button, and
        // the page behind it, stay painted.
        QRect changed = text != strTime ? timeChangeRect(strTime, text) : QRect();
        if (barMoved)
            changed |= progressBarRect().adjusted(-1, -1, 1, 1);
        strTime = text;
        changed &= timeStripRect();
        if (!changed.isEmpty())
            update(changed);
    }
}

QPointF QButtonScene::timeBaseline() const
{
    return QPointF(buttonSceneScaled(6), buttonSceneScaled(47));
}

QRect QButtonScene::timeChangeRect(const QString &before, const QString &after) const
{
    // A reduced button shows no time.
    if (bReduced)
        return QRect();
    const QRectF ink = bTimeGlyphsFound && pTimeGlyphs ? pTimeGlyphs->changedInk(before, after) : QRectF();
    // Drawn as text, or not painted yet: where the glyphs fall is the
    // shaper's.
    if (ink.isNull())
        return timeStripRect();
    // Two pixels beyond the outlines: the antialiased edge, the glyph
    // cache's rounding of the pen position and the hinting that moves an
    // outline by a device pixel.
    return ink.translated(timeBaseline()).toAlignedRect().adjusted(-2, -2, 2, 2) & timeStripRect();
}

QRect QButtonScene::progressBarRect() const
{
    return QRect(buttonSceneScaled(3), height() - buttonSceneScaled(bReduced ? 4 : 5),
                 width() - (buttonSceneScaled(7) + iStripWidth), buttonSceneScaled(bReduced ? 1 : 2));
}

int QButtonScene::progressFilled(int progress) const
{
    return iProgressMax != 0 ? progress * progressBarRect().width() / iProgressMax : 0;
}

const QFont &QButtonScene::timeFont() const
{
    if (iTimeAscent < 0) {
        fontTime = font();
        fontTime.setPixelSize(buttonSceneScaled(10));
        fontTime.setBold(true);
        iTimeAscent = QFontMetrics(fontTime).ascent();
    }
    return fontTime;
}

int QButtonScene::timeAscent() const
{
    timeFont();
    return iTimeAscent;
}

void QButtonScene::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        iTimeAscent = -1;
        pTimeGlyphs.reset();
        bTimeGlyphsFound = false;
    }
    QWidget::changeEvent(event);
}

QRect QButtonScene::timeStripRect() const
{
    // From above the text's tallest glyph down to the bottom edge, where the
    // bar lies; the whole width, for a text of any length.
    const int top = buttonSceneScaled(47) - timeAscent() - buttonSceneScaled(2);
    const int barTop = height() - buttonSceneScaled(bReduced ? 4 : 5);
    const int stripTop = qMax(0, qMin(top, barTop));
    return QRect(0, stripTop, width(), height() - stripTop);
}

void QButtonScene::onPropertiesButtonToggled(bool on)
{
    setSelected(on);
    emit selectedStateChanged();
}

void QButtonScene::onTimerTimeOut()
{
    bBlinkOn = !bBlinkOn;
    dropCache();
    update();
}

void QButtonScene::rebuildCache()
{
    // Rounded up: a button at a fractional device ratio ends inside a device
    // pixel, which its clip includes, and an opaque button must paint it.
    const qreal ratio = devicePixelRatioF();
    pCache = new QPixmap(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    pCache->setDevicePixelRatio(ratio);
    pCache->fill(buttonSceneColor(26));

    QPainter painter(pCache);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int w = width();
    const int h = height();
    const int one = buttonSceneScaled(1);
    const int three = buttonSceneScaled(3);

    // Body frame.
    QColor frame;
    if (bActive) {
        QColor fill = color;
        fill.setAlphaF(bBlinkOn ? 0.5 : 0.25);
        painter.setBrush(fill);
        frame = color;
    } else {
        painter.setBrush(Qt::NoBrush);
        frame = buttonSceneColor(bHoverBody ? 75 : 25);
    }
    const QPen pen(frame, buttonSceneScaled(2), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(rect()).adjusted(one, one, -one, -one), three, three);
    if (bActive || bHoverBody) {
        const int x = w - iStripWidth - buttonSceneScaled(2);
        painter.drawLine(x, 0, x, h);
    }

    if (bSuperScene && QVexStyle::instance()) {
        const int side = buttonSceneScaled(14);
        painter.drawPixmap(rect().right() - buttonSceneScaled(20) - iStripWidth, buttonSceneScaled(7),
                           QVexStyle::instance()->iconPixmap(120, color, QSize(side, side)));
    }

    // Strip.
    const QColor strip = bSelected ? color : buttonSceneColor(bHoverStrip ? 75 : 25);
    painter.setPen(Qt::NoPen);
    painter.setBrush(strip);
    painter.drawRoundedRect(QRectF(w - iStripWidth - one, 0, iStripWidth + one, h), three, three);
    painter.setPen(QPen(strip, buttonSceneScaled(4)));
    painter.drawLine(w - iStripWidth, 0, w - iStripWidth, h);

    if (!bRenaming) {
        const QFont nameFont = buttonSceneNameFont();
        painter.setFont(nameFont);
        painter.setPen(color);
        const QString name = QFontMetrics(nameFont).elidedText(strName, Qt::ElideRight,
                                                               buttonSceneScaled(bSuperScene ? 88 : 108));
        painter.drawText(buttonSceneScaled(6), buttonSceneScaled(18), name);
    }

    if (bReduced)
        return;
    QFont small = font();
    small.setPixelSize(buttonSceneScaled(10));
    small.setBold(true);
    painter.setFont(small);
    painter.setPen(bActive ? QColor(Qt::white) : QColor(QStringLiteral("#ADA49E")));
    painter.drawText(buttonSceneScaled(6), buttonSceneScaled(33), strType);

    const QColor iconColor = buttonSceneColor(bActive ? 21 : 19);
    const int side = buttonSceneScaled(12);
    const int y = buttonSceneScaled(37);
    const int step = buttonSceneScaled(13);
    int x = buttonSceneScaled(101);
    auto icon = [&](int id) {
        if (QVexStyle::instance())
            painter.drawPixmap(x, y, QVexStyle::instance()->iconPixmap(id, iconColor, QSize(side, side)));
        x -= step;
    };
    if (bFlash)
        icon(11);
    if (bHasRack)
        icon(iLoopMode != 0 ? 18 : 19);
    if (bShowLoops) {
        QFont loopsFont = font();
        loopsFont.setPixelSize(buttonSceneScaled(10));
        painter.setFont(loopsFont);
        painter.setPen(iconColor);
        const QString loops = QString::number(iLoops);
        const int shift = buttonSceneScaled(QFontMetrics(loopsFont).horizontalAdvance(loops) - 12);
        x -= shift;
        painter.drawText(x, buttonSceneScaled(10) + y, loops);
        x -= step;
    }
    if (bJump)
        icon(20);
}

void QButtonScene::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (!pCache || pCache->devicePixelRatioF() != ratio)
        rebuildCache();
    QPainter painter(this);
    painter.drawPixmap(0, 0, *pCache);

    if (!bReduced && !strTime.isEmpty()) {
        painter.setFont(timeFont());
        painter.setPen(Qt::white);
        if (!bTimeGlyphsFound) {
            // The painter's font, as drawText would use it.
            pTimeGlyphs = TimeGlyphs::forFont(painter.font());
            bTimeGlyphsFound = true;
        }
        paintTimeText(painter, timeBaseline(), strTime, pTimeGlyphs.get());
    }

    if (bShowProgress && iProgressMax != 0) {
        const QRect bar = progressBarRect();
        const int filled = progressFilled(iProgress);
        const QColor dark = buttonSceneColor(26);
        painter.fillRect(bar, bFadeOut ? QColor(Qt::white) : dark);
        if (filled > 0)
            painter.fillRect(QRect(bar.topLeft(), QSize(qMin(filled, bar.width()), bar.height())),
                             bFadeOut ? dark : QColor(Qt::white));
    }
}

void QButtonScene::mousePressEvent(QMouseEvent *event)
{
    const QTimerLocker locker("QButtonScene::mousePressEvent ");
    if (!pScene)
        return;
    const bool strip = inStrip(event->pos());
    CSceneSelector *selector = LiveWindowAccess::sceneSelector();
    if (event->button() == Qt::LeftButton && !strip) {
        bDragArmed = false;
        setActive(!isActive());
        CZentrova5Project *project = CZentrova5Project::instance();
        if (isActive()) {
            if (selector)
                selector->selectScene(pScene);
            if (project)
                project->startScene(pScene, false);
        } else if (project) {
            project->stopScene(pScene, false);
        }
        if (IControllerWindow *window = IControllerWindow::installed())
            window->requestViewUpdate();
        setFocus();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        pressPos = event->pos();
        bDragArmed = true;
        setFocus();
        return;
    }
    if (event->button() != Qt::RightButton && strip) {
        setFocus();
        return;
    }
    if (selector && !selector->isSelected(pScene))
        selector->selectScene(pScene);
    setFocus();
}

void QButtonScene::mouseReleaseEvent(QMouseEvent *event)
{
    const QTimerLocker locker("QButtonScene::mouseReleaseEvent ");
    if (event->button() != Qt::LeftButton || !pScene)
        return;
    bDragArmed = false;
    if (rect().contains(event->pos()) && inStrip(event->pos())) {
        setSelected((event->modifiers() & Qt::ControlModifier) ? !bSelected : true);
        emit selectedStateChanged();
        return;
    }
    // A flash scene plays only while its button is held.
    if (bActive && pScene->liveSettings().flash() && pScene->isPlaying()) {
        if (CZentrova5Project *project = CZentrova5Project::instance())
            project->stopScene(pScene, false);
        if (IControllerWindow *window = IControllerWindow::installed())
            window->requestViewUpdate();
    }
    if (bHoverStrip) {
        bHoverStrip = false;
        dropCache();
        update();
    }
}

void QButtonScene::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && pScene
        && inStrip(event->pos())) {
        IControllerWindow *window = IControllerWindow::installed();
        if (window && !LiveWindowAccess::isControlLocked())
            window->setEditMode(!window->isEditMode());
        event->accept();
        return;
    }
    mousePressEvent(event);
}

void QButtonScene::mouseMoveEvent(QMouseEvent *event)
{
    if (inStrip(event->pos())) {
        if (!bHoverStrip || bHoverBody) {
            bHoverStrip = true;
            bHoverBody = false;
            dropCache();
            update();
        }
    } else if (!bDragArmed && (!bHoverBody || bHoverStrip)) {
        bHoverBody = true;
        bHoverStrip = false;
        dropCache();
        update();
    }
    if (bDragArmed && (event->pos() - pressPos).manhattanLength() > QApplication::startDragDistance()
        && !LiveWindowAccess::isControlLocked()) {
        emit dragStart(event->pos(), this);
        bDragArmed = false;
    }
}

void QButtonScene::leaveEvent(QEvent *)
{
    bHoverBody = false;
    bHoverStrip = false;
    dropCache();
    update();
}

#include "moc_QButtonScene.cpp"
