#pragma once

#include <QList>
#include <QWidget>

class CFixtureGroup;
class QAutoArrangeLayout;
class QMixerElementWidget;
class QScrollArea;

// The live screen's mixer panel under the scene editing tool bar's MIXER
// tab: one strip of live controls per fixture group, in the project's group
// order, arranged to fill the area.
class QMixerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QMixerWidget(QWidget *parent = nullptr);

    // Strip i follows group i: strips are added or removed at the end, then
    // each is rebound.
    void updateElements();
    // The tool bar's refresh.
    void updateView() { updateElements(); }
    void setAllFolded(bool folded);
    bool allFolded() const { return m_allFolded; }

    const QList<QMixerElementWidget *> &elements() const { return m_elements; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addElement(int index, CFixtureGroup *group);
    void removeElement(int index);

    QScrollArea *m_elementsArea = nullptr;
    QWidget *m_elementsWidget = nullptr;
    QAutoArrangeLayout *m_elementsLayout = nullptr;
    QList<QMixerElementWidget *> m_elements;
    bool m_allFolded = false;
};
