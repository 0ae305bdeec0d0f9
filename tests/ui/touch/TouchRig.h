#pragma once

// A touch page shown in a page view at interface ratio 1, with controls that
// note the touch events they would hand to the mappings.

#include "CZentrovaTouchPage.h"
#include "QApplicationRemoteManager.h"
#include "QTouchControlKinds.h"
#include "QTouchPageWidget.h"

#include <QList>
#include <QTest>

#include <memory>

// Controls connect to the application's remote manager when they are built;
// this one hears them and talks to no network.
class QuietRemote : public QApplicationRemoteManager
{
public:
    void onUpdateRemoteControls() override {}
};

class CountingTouchControl : public CTouchControl
{
public:
    using CTouchControl::CTouchControl;
    void sendTouchEvent(float delta) override { deltas.append(delta); }
    QList<float> deltas;
};

struct TouchViewRig
{
    CZentrovaTouchPage page{QStringLiteral("Page")};
    std::unique_ptr<QTouchPageWidget> view;

    // A control of the kind on the page at (column, row), size w x h.
    CountingTouchControl *add(int kind, int column, int row, int w, int h, const QString &name = QString())
    {
        auto *control = new CountingTouchControl(kind, &page, name, w, h);
        control->setGridPos(QPoint(column, row));
        page.addControl(control);
        return control;
    }

    // The view at a zoom step in a mode, shown and laid out.
    QTouchPageWidget *show(bool edit, int step = 0)
    {
        view = std::make_unique<QTouchPageWidget>(&page);
        view->setZoomStep(step);
        view->setEditMode(edit);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view.get();
    }

    QTouchControlWidget *widget(int index) const { return view->controlWidgets().value(index); }
};
