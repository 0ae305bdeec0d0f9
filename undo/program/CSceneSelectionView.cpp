#include "CSceneSelectionView.h"

namespace {

// Tests make a second window while the first lives; the first is the view
// again once the second goes.
QList<CSceneSelectionView *> &installedViews()
{
    static QList<CSceneSelectionView *> views;
    return views;
}

} // namespace

CSceneSelectionView *CSceneSelectionView::installed()
{
    const QList<CSceneSelectionView *> &views = installedViews();
    return views.isEmpty() ? nullptr : views.last();
}

void CSceneSelectionView::install(CSceneSelectionView *view)
{
    if (view && !installedViews().contains(view))
        installedViews().append(view);
}

void CSceneSelectionView::uninstall(CSceneSelectionView *view)
{
    installedViews().removeAll(view);
}
