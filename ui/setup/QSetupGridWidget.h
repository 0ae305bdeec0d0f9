#pragma once

#include <QWidget>

class CDmxAddr;
class CFPXFixture;
class QComboBox;
class QControlPatchGrid;
class QPXR5AdvancedPushButton;
class QTimer;

// The GRID tab of the SETUP page: a universe selector with previous and
// next buttons over the patch grid. A drag held over either button steps
// through the universes, so profiles and fixtures can be dropped into any
// of them.
class QSetupGridWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QSetupGridWidget(QWidget *parent = nullptr);

    // Zero-based. The selector follows without a signal.
    void setUniverse(int index);

    QComboBox *universeComboBox() const;
    QControlPatchGrid *patchGrid() const { return m_grid; }
    QPXR5AdvancedPushButton *previousButton() const { return m_previous; }
    QPXR5AdvancedPushButton *nextButton() const { return m_next; }
    // Steps once per timeout while a drag hovers a button; tests fire it
    // themselves.
    QTimer *repeatTimer() const { return m_repeat; }

signals:
    void fixtureAdded(CFPXFixture *pFPXFixture, const CDmxAddr &addrDmx, int number, int index);

public slots:
    void onPreviousUniverseClicked();
    void onNextUniverseClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QComboBox *m_universes;
    QPXR5AdvancedPushButton *m_previous;
    QPXR5AdvancedPushButton *m_next;
    QControlPatchGrid *m_grid;
    QTimer *m_repeat;
    QMetaObject::Connection m_repeatConnection;
};
