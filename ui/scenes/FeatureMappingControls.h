#pragma once

#include "CTriggerMappingControl.h"
#include "QModeButton.h"
#include "QPreset.h"
#include "QVexColorSquare.h"
#include "QVexPanTilt.h"
#include "QWidgetGridColor.h"

class CZentrovaTouchControl;

// The mappable forms of the feature board's controls. Each carries the
// action code and target its mappings are made with; the mapping action
// itself changes the fixtures, and the board shows the result on its next
// refresh.

class QTMCModeButton : public QModeButton, public CTriggerMappingControl
{
    Q_OBJECT
public:
    explicit QTMCModeButton(QWidget *parent = nullptr);

    // Mappings that target the button are told whether its mode is on.
    virtual void setMode(int mode);

    void setMappingValue(float value) override;
    float mappingValue() const override { return isDown() ? 1.0f : 0.0f; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copyToTouch();
};

// Takes touch mappings only: a colour wheel follows the square.
class QTMCColorSquare : public QVexColorSquare, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCColorSquare(QWidget *parent, int actionCode);

    void setMappingValue(float value) override { Q_UNUSED(value) }
    float mappingValue() const override { return 0.0f; }
    QColor mappingColor() const override { return color(); }

public slots:
    void onColorChanged(uchar kind);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

// Not mappable itself: each swatch is, with action 259 and its position in
// the grid as the target's index.
class QTMCWidgetGridColor : public QWidgetGridColor
{
    Q_OBJECT
public:
    QTMCWidgetGridColor(bool addAllowed, QWidget *parent = nullptr);

    QButtonColor *createButton() override;
    void setActionTarget(const CTriggerTarget &target);

public slots:
    void onShowContextMenu(const QPoint &pos) override;

private:
    void applyTargets();

    CTriggerTarget m_target;
};

// Takes touch mappings only: an XY grid follows the pad.
class QTMCPanTilt : public QVexPanTilt, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCPanTilt(QWidget *parent, int actionCode);

    void setMappingValue(float value) override { Q_UNUSED(value) }
    float mappingValue() const override { return 0.0f; }
    QPointF mappingPosition() const override { return position(); }

public slots:
    void onPositionChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

class QTMCPreset : public QPreset, public CTriggerMappingControl
{
    Q_OBJECT
public:
    explicit QTMCPreset(QWidget *parent = nullptr);

    void setMappingValue(float value) override { Q_UNUSED(value) }
    float mappingValue() const override { return isSelected() ? 1.0f : 0.0f; }

    // The touch page's copy of the preset's picture: the name must be a
    // plain file name beside the profile library; empty when there is none.
    static QString touchIconPath(const QString &imageName, const QString &libraryPath);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copyToTouch(int kind);
    void decorate(CZentrovaTouchControl *touch) const;
};
