#pragma once

#include "QDialogBorderless.h"
#include "QGraphicsViewFixtureTypes.h"

#include <QPointer>

class CFPXFixture;
class CGroupBox;
class QCheckBox;
class QCustomComboBox;
class QGraphicsViewBeam;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QPushButtonColor;
class QRegExpValidator;
class QSlider;
class QStyledItemDelegate;
class QTimeEditCustom;

namespace Preview3D {
class CPreview3D2;
}

// How the visualizer shows a fixture profile: family and type, 3D model and
// size, lamp, beam angles and pan and tilt. OK writes the controls into the
// profile in memory (no file); its fixtures must then be rebuilt. Made on
// the heap: it deletes itself when it closes.
class QDialogLibrarySettings : public QDialogBorderless
{
    Q_OBJECT
public:
    QDialogLibrarySettings(CFPXFixture *profile, QWidget *parent);

    // Runs the dialog modally for the profile; true when OK changed it.
    static bool editProfile(CFPXFixture *profile, QWidget *parent);
    // The built-in model folders (":/FIXTURES/..."). The dialog registers
    // them itself; a program that reads projects naming them before any
    // dialog opened calls this once at start.
    static void initModelResources();

    // The type's name ("Head" ... "Smoke"), empty past the table.
    static QString typeName(int type);
    // The resource folder of the type's models, empty past the table.
    static QString typeFolder(int type);
    // A stored colour temperature as the field and the slider show it.
    static int colorTempSliderPosition(int kelvin);
    static int colorTempShown(int kelvin);

    QGraphicsViewFixtureTypes *familyPicker() const { return m_familyPicker; }
    QCustomComboBox *typeList() const { return m_typeList; }
    QListWidget *modelList() const { return m_modelList; }
    Preview3D::CPreview3D2 *preview() const { return m_preview; }
    QLineEdit *sizeEdit(int axis) const { return m_sizeEdits[axis]; }
    QLineEdit *weightEdit() const { return m_weightEdit; }
    QPushButton *beamsButton() const { return m_beamsButton; }
    // The window the beams button opened, while it is open.
    QDialogBorderless *beamsWindow() const { return m_beamsWindow; }
    QLineEdit *luxEdit() const { return m_luxEdit; }
    QPushButtonColor *colorButton() const { return m_colorButton; }
    QSlider *colorTempSlider() const { return m_colorTempSlider; }
    QLineEdit *colorTempEdit() const { return m_colorTempEdit; }
    QWidget *luxPanel() const { return m_luxPanel; }
    QWidget *colorTempPanel() const { return m_colorTempPanel; }
    QSlider *beamSlider(int index) const { return index == 0 ? m_beamSlider1 : m_beamSlider2; }
    QGraphicsViewBeam *beamView() const { return m_beamView; }
    QCustomComboBox *beamTypeBox() const { return m_beamTypeBox; }
    QLineEdit *panAngleEdit() const { return m_panAngleEdit; }
    QLineEdit *panCenterEdit() const { return m_panCenterEdit; }
    QLineEdit *tiltCenterEdit() const { return m_tiltCenterEdit; }
    QTimeEditCustom *panSpeedEdit() const { return m_panSpeed; }
    QTimeEditCustom *tiltSpeedEdit() const { return m_tiltSpeed; }
    QCheckBox *invertPanBox() const { return m_chkInvPan; }
    QCheckBox *invertTiltBox() const { return m_chkInvTilt; }
    CGroupBox *section(int index) const;
    // The height each section is laid out with; 0 when it is hidden.
    int sectionHeight(int index) const;

public slots:
    void accept() override;
    void reject() override;

    void updateControl(const fpxFixtFamily &family);
    void update3DModelList(const QString &name);
    void update3DPreview();
    void update3DModelX(const QString &text);
    void update3DModelY(const QString &text);
    void update3DModelZ(const QString &text);
    void updateColorTempValue(int value);
    void updateColorTempSlider();
    void updateFixtBeamAngle(int angle);
    void updateObjBeamAngle1(int angle);
    void updateObjBeamAngle2(int angle);
    void retranslate();
    void butLightBeamsPressed();
    void groupLibraryTypeClicked(bool open);
    void groupLampClicked(bool open);
    void groupBeamAngleClicked(bool open);
    void groupPanTiltClicked(bool open);

signals:
    void updateFixtureFamily(const fpxFixtFamily &family);
    void updateFixtureTypeSelection();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    enum Section { LibraryType, Lamp, BeamAngle, PanTilt, SectionCount };

    void buildLibraryType();
    void buildLamp();
    void buildBeamAngle();
    void buildPanTilt();
    QLineEdit *makeNumberEdit(QWidget *parent, int width = 0);
    QLabel *makeLabel(QWidget *parent, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);
    void fillFromProfile();
    // The stored sizes, or the model's where none is stored.
    void showStoredOrModelSizes();
    void fillTypeList(int family);
    void setupLamp(int family);
    void setupBeam(int family);
    void setSectionHeight(int index, int height);
    void layoutSections();
    void applyToProfile();
    int family() const;

    CFPXFixture *m_profile;
    // The family at opening: Cancel puts it back.
    int m_openingFamily = 0;
    int m_fixtAngle = 0;
    int m_objAngle1 = 0;
    int m_objAngle2 = 0;
    QRegExpValidator *m_validator;
    QStyledItemDelegate *m_delegate;

    QWidget *m_content = nullptr;
    CGroupBox *m_sections[SectionCount] = {};
    int m_heights[SectionCount] = {280, 130, 110, 100};

    QGraphicsViewFixtureTypes *m_familyPicker = nullptr;
    QCustomComboBox *m_typeList = nullptr;
    QListWidget *m_modelList = nullptr;
    Preview3D::CPreview3D2 *m_preview = nullptr;
    QLabel *m_sizeLabels[4] = {};
    QLineEdit *m_sizeEdits[3] = {};
    QLineEdit *m_weightEdit = nullptr;
    QPushButton *m_beamsButton = nullptr;
    QPointer<QDialogBorderless> m_beamsWindow;

    QWidget *m_luxPanel = nullptr;
    QLabel *m_luxLabel = nullptr;
    QLineEdit *m_luxEdit = nullptr;
    QWidget *m_colorPanel = nullptr;
    QLabel *m_colorLabel = nullptr;
    QPushButtonColor *m_colorButton = nullptr;
    QWidget *m_colorTempPanel = nullptr;
    QLabel *m_colorTempLabel = nullptr;
    QSlider *m_colorTempSlider = nullptr;
    QLineEdit *m_colorTempEdit = nullptr;

    QSlider *m_beamSlider1 = nullptr;
    QSlider *m_beamSlider2 = nullptr;
    QGraphicsViewBeam *m_beamView = nullptr;
    QWidget *m_beamTypePanel = nullptr;
    QLabel *m_beamTypeLabel = nullptr;
    QCustomComboBox *m_beamTypeBox = nullptr;

    QLabel *m_panLabel = nullptr;
    QLabel *m_tiltLabel = nullptr;
    QLabel *m_angleLabels[2] = {};
    QLabel *m_centerLabels[2] = {};
    QLabel *m_speedLabels[2] = {};
    QLineEdit *m_panAngleEdit = nullptr;
    QLineEdit *m_tiltAngleEdit = nullptr;
    QLineEdit *m_panCenterEdit = nullptr;
    QLineEdit *m_tiltCenterEdit = nullptr;
    QTimeEditCustom *m_panSpeed = nullptr;
    QTimeEditCustom *m_tiltSpeed = nullptr;
    QCheckBox *m_chkInvPan = nullptr;
    QCheckBox *m_chkInvTilt = nullptr;
};
