#pragma once

#include "QVexColor.h"
#include "QVexDialog.h"

#include <QWidget>

class QVBoxLayout;
class QWidgetControlColorSliders;
class QWidgetGridColor;

// The scrolling column of colour grids beside the sliders of the colour
// dialog; the dialog puts the grids in.
class QWidgetControlColorFavorites : public QWidget
{
    Q_OBJECT

public:
    explicit QWidgetControlColorFavorites(QWidget *parent = nullptr);

    // Below the grids added before.
    void addGrid(QWidget *grid);

private:
    QVBoxLayout *m_grids;
};

// The "Advanced Color" dialog: one light colour edited component by
// component, started from a basic colour, a colour temperature or one of the
// user's custom colours. Every edit is reported for a live preview; Ok makes
// the sliders' colour the result. The custom colours are in the settings
// from the moment they are added or deleted, whatever ends the dialog.
class QDialogControlColor : public QVexDialog
{
    Q_OBJECT

public:
    explicit QDialogControlColor(QWidget *parent = nullptr);

    void setColor(const QVexColor &color);
    QVexColor color() const { return m_color; }

    QWidgetControlColorSliders *sliders() const { return m_sliders; }
    QWidgetGridColor *basicGrid() const { return m_basicGrid; }
    QWidgetGridColor *temperatureGrid() const { return m_temperatureGrid; }
    QWidgetGridColor *customGrid() const { return m_customGrid; }

signals:
    void colorEdited(const QVexColor &color);

public slots:
    void accept() override;
    void reject() override;
    void onAddCustomColor();
    void onDeleteCustomColor(int iColor);
    void onSliderEdited();

private:
    void saveCustomColors();

    QVexColor m_color;
    QWidgetControlColorSliders *m_sliders;
    QWidgetControlColorFavorites *m_favorites;
    QWidgetGridColor *m_basicGrid;
    QWidgetGridColor *m_temperatureGrid;
    QWidgetGridColor *m_customGrid;
};
