#pragma once

#include "QFeatureItem.h"
#include "QVexColor.h"

#include <QColor>

class CFPXPreset;
class QLabel;
class QPXR5AdvancedPushButton;
class QTMCColorSquare;
class QTMCWidgetGridColor;
class QVexSwitchButton;

// The COLOR tab's fixed item: a hue/saturation square for the selected
// beams' colour, auto white, the hue and saturation read-outs with their
// add-to-effect buttons, and the application's favourite colours. Every
// change is reported with its kind: 0 hue, 1 saturation, 2 both, 3 the whole
// colour.
class QFeatureItemColor : public QFeatureItem
{
    Q_OBJECT

public:
    explicit QFeatureItemColor(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    const QVexColor &color() const { return m_color; }
    bool autoWhite() const { return m_autoWhite; }

    void setModeState(int state) override;
    int kind() const override { return FeatureItemColor; }
    void refresh() override;
    void updateMappingTargets() override;

    QTMCColorSquare *colorSquare() const { return m_colorSquare; }
    QVexSwitchButton *autoWhiteSwitch() const { return m_autoWhiteSwitch; }
    QTMCWidgetGridColor *favoritesGrid() const { return m_favoritesGrid; }
    QLabel *hueLabel() const { return m_hueLabel; }
    QLabel *satLabel() const { return m_satLabel; }
    QPXR5AdvancedPushButton *hueFxButton() const { return m_hueFxButton; }
    QPXR5AdvancedPushButton *satFxButton() const { return m_satFxButton; }
    // Whether the favourites' add button may show.
    bool addAllowed() const { return m_addAllowed; }

    // The edited effect scene's checked rack takes a colour feature.
    static bool fxAvailable();

signals:
    void colorChanging(const QVexColor &color, uchar kind);
    void colorChanged(const QVexColor &color, uchar kind);
    void fxAdded(CFPXPreset *preset);

public slots:
    void onAutoWhiteSwitchClicked(bool on);
    void onSquareColorChanged(uchar kind);
    void onSquareColorChanging(const QColor &color, const QColor &second, uchar kind);
    void onAddCustomColorClicked();
    void onRemoveCustomColorClicked(int index);
    void onFavColorClick(const QVexColor &color);
    void onFavColorDoubleClicked(int index, const QVexColor &color);
    void onFxClicked();
    void onModeButtonClicked() override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPXR5AdvancedPushButton *makeFxButton(const char *preset);

    QTMCColorSquare *m_colorSquare;
    QVexSwitchButton *m_autoWhiteSwitch;
    QLabel *m_autoWhiteLabel;
    QPXR5AdvancedPushButton *m_hueFxButton;
    QPXR5AdvancedPushButton *m_satFxButton;
    QLabel *m_hueLabel;
    QLabel *m_satLabel;
    QTMCWidgetGridColor *m_favoritesGrid;
    QVexColor m_color;
    bool m_autoWhite = false;
    bool m_addAllowed = false;
};
