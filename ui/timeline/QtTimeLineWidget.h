#pragma once

#include <QWidget>

class CScene;
class QVBoxLayout;
class QtTimeLineGenericView;

// The container the program places where it wants a timeline editor. It
// makes the editor's manager singleton when there is none (and deletes it
// with itself), makes and lays out the view, forwards the view's signals and
// hands the edited scene and the edit permission to the manager.
class QtTimeLineWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QtTimeLineWidget(QWidget *parent = nullptr);
    // The view goes first: its rows still reach the manager as they go. A
    // widget that found a manager in place leaves it to its maker, without
    // the scene this widget showed.
    ~QtTimeLineWidget() override;

    void init();
    void setScene(CScene *scene);
    void setEditable(bool on);
    CScene *scene() const { return m_scene; }
    bool isEditable() const;
    QtTimeLineGenericView *timeLineView() const { return m_view; }

    virtual void updateView(bool full);
    virtual void connectSignals();
    virtual void createManager();
    virtual QtTimeLineGenericView *createView();
    virtual void clearScene();
    virtual void createLayout();

signals:
    void playSceneTriggered();
    void viewPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QVBoxLayout *m_layout = nullptr;
    QtTimeLineGenericView *m_view = nullptr;
    CScene *m_scene = nullptr;
    // Whether createManager made the singleton.
    bool m_ownsManager = false;
};
