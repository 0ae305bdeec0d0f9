#pragma once

#include "MatrixArrangement.h"

#include <QWidget>

class CFPXFixture;
class QComboBox;
class QGraphicsViewPosition;
class QVexIntEdit;

// The MATRIX tab of the library panel: the colour order of the cells, the
// size and the numbering of a pixel matrix. It holds the parameters and
// keeps the size within one universe; the panel generates the profile.
class QMatrixWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QMatrixWidget(QWidget *parent = nullptr);

    // Reports the cell profile again, so the panel recounts its channels.
    void updateProfile();

    int matrixWidth() const { return m_width; }
    int matrixHeight() const { return m_height; }
    ePositionType arrangement() const { return m_arrangement; }

    QComboBox *modeComboBox() const { return m_modeBox; }
    QVexIntEdit *widthEdit() const { return m_widthEdit; }
    QVexIntEdit *heightEdit() const { return m_heightEdit; }
    QGraphicsViewPosition *positionView() const { return m_positionView; }

signals:
    void profileSelectionChanged(CFPXFixture *pFixtureSelection);

public slots:
    void onModeChanged(int index);
    void onWidthChanged(int value);
    void onHeightChanged(int value);
    void onPositionChanged(ePositionType eType);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int cellChannels() const;

    int m_colourOrder = 0;
    CFPXFixture *m_cellProfile = nullptr;
    int m_width = 2;
    int m_height = 2;
    ePositionType m_arrangement = 1;

    QComboBox *m_modeBox;
    QVexIntEdit *m_widthEdit;
    QVexIntEdit *m_heightEdit;
    QGraphicsViewPosition *m_positionView;
};
