#pragma once

#include "CZentrovaTouchPage.h"
#include "QAcceptableWidget.h"

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QVBoxLayout;

// The content of the "Load Image" and "Association List" dialogs of one
// touch control. It edits a copy of the control's properties; the page
// editor writes the copy back, as one undo step, once the dialog is
// accepted.
class QTouchControlConfigWidget : public QAcceptableWidget
{
    Q_OBJECT

public:
    QTouchControlConfigWidget(CTouchControl *control, QWidget *parent = nullptr);

    void setupImagePage();
    void setupAssociationList();

    const STouchControlProperties &editedProperties() const { return m_editedProperties; }

    bool canAccept() override;

    QLineEdit *pathField() const { return m_pathField; }
    QButtonGroup *defaultIconGroup() const { return m_defaultIcons; }
    QButtonGroup *presetGroup() const { return m_presets; }
    QListWidget *associationList() const { return m_associations; }

public slots:
    void onImageFileBrowse();
    void onPresetButtonClicked(QAbstractButton *button);
    void onDefaultIconButtonClicked(QAbstractButton *button);

private:
    void setImage(const QString &path, bool preset);

    CTouchControl *m_control;
    STouchControlProperties m_editedProperties;
    QLineEdit *m_pathField = nullptr;
    QScrollArea *m_scrollArea;
    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    QButtonGroup *m_defaultIcons = nullptr;
    QButtonGroup *m_presets = nullptr;
    QListWidget *m_associations = nullptr;
};
