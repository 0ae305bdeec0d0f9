#pragma once

#include "ITranslatable.h"

#include <QAbstractButton>

class QButtonGroup;
class QLabel;

// A checkable button of a radio mark, a glyph and a title. Its look is the
// style sheet's, through the "checked" property on it and its labels.
class CRadioButton : public QAbstractButton, public ITranslatable
{
    Q_OBJECT
public:
    CRadioButton(int glyph, const char *title, const char *tip, QButtonGroup *group, QWidget *parent = nullptr);

    void retranslate() override;

    QLabel *radioLabel() const { return m_radio; }
    QLabel *iconLabel() const { return m_icon; }
    QLabel *titleLabel() const { return m_title; }

public slots:
    void updateState();

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    const char *m_titleText;
    const char *m_tipText;
    QLabel *m_radio = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
};
