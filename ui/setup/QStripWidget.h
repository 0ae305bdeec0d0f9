#pragma once

#include <QWidget>

class CFPXFixture;
class QComboBox;
class QVexIntEdit;

// The STRIP tab of the library panel: the colour order of the LEDs and how
// many there are, kept within one universe; the panel generates the profile.
class QStripWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QStripWidget(QWidget *parent = nullptr);

    // Reports the LED profile again, so the panel recounts its channels.
    void updateProfile();

    CFPXFixture *ledProfile() const { return m_ledProfile; }
    int numberOfLeds() const { return m_numberOfLeds; }

    QComboBox *modeComboBox() const { return m_modeBox; }
    QVexIntEdit *ledEdit() const { return m_ledEdit; }

signals:
    void profileSelectionChanged(CFPXFixture *pFixtureSelection);

public slots:
    void onModeChanged(int index);
    void onNumLEDSChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_colourOrder = 0;
    CFPXFixture *m_ledProfile = nullptr;
    int m_numberOfLeds = 2;

    QComboBox *m_modeBox;
    QVexIntEdit *m_ledEdit;
};
