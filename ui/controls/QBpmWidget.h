#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QBpmPulse;
class QLabel;
class QPropertyAnimation;
class QSpacerItem;
class QVexFloatEdit;

// The tempo display of the main tool bar: the word "BPM" over a short bar
// that flashes on every beat of the tempo manager, and beside them the
// tempo, which can be typed, dragged or wheeled while the tempo is tapped.
// The tempo shown comes from the owner (setTempo); what the user enters
// goes to the tempo manager and comes back that way.
class QBpmWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor pulseColor READ pulseColor WRITE setPulseColor)

public:
    // The preferences window at a page row, run modally over the parent.
    using PreferencesOpener = std::function<void(QWidget* parent, int pageRow)>;
    // Refreshes every view of the main window.
    using ViewRefresh = std::function<void()>;

    // The page of the MIDI, audio and tempo settings.
    static constexpr int tempoSettingsPage = 2;
    static constexpr int pulseDurationMs = 75;
    static constexpr double minimumTempo = 60.0;
    static constexpr double maximumTempo = 500.0;

    // Pulses with the tempo manager's beats when there is one already.
    explicit QBpmWidget(QWidget* parent = nullptr);

    // The preferences and the main window sit above this library: they
    // install these. Until then "Settings..." opens nothing and refreshes
    // nothing. An empty function takes one back out.
    static void setPreferencesOpener(PreferencesOpener opener);
    static void setViewRefresh(ViewRefresh refresh);

    // Shows the tempo without handing it back to the tempo manager.
    void setTempo(double bpm);
    double tempo() const { return m_tempo; }
    // The tempo can be entered only while it is tapped: any other source
    // sets it itself.
    void setExternalSource(bool external);

    QColor pulseColor() const { return m_pulseColor; }
    // Ignored while the widget is disabled, which keeps the colour it had.
    void setPulseColor(const QColor& color);
    // Where the pulse is painted.
    QRect pulseRect() const;

public slots:
    void onBeat();
    void onSettingsClicked();
    void onTempoEntered(float value);
    void onShowMenu(const QPoint& pos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_pulseColor;
    double m_tempo = 0.0;
    QLabel* m_label;
    QSpacerItem* m_pulsePlace;
    QVexFloatEdit* m_tempoField;
    QBpmPulse* m_pulse = nullptr;
    QPropertyAnimation* m_beatFade = nullptr;
};
