#pragma once

#include <QWidget>

class CFPXFixture;
class QButtonGroup;
class QControlFixtureList;
class QControlSearchBox;
class QPXR5AdvancedPushButton;

// The PROFILES tab of the library panel: the search box, refresh and
// import, the profile tree and the buttons that choose its list.
class QProfileWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QProfileWidget(QWidget *parent = nullptr);

    // Copies profile files into the library's "_imported" folder, rescans
    // and selects the first file's row.
    void importFiles(const QStringList &paths);

    QControlFixtureList *fixtureList() const { return m_list; }
    QControlSearchBox *searchBox() const { return m_search; }
    QButtonGroup *sourceButtons() const { return m_sources; }
    QPXR5AdvancedPushButton *refreshButton() const { return m_refresh; }
    QPXR5AdvancedPushButton *importButton() const { return m_import; }

signals:
    void profileSelectionChanged(CFPXFixture *pFixtureSelection);
    void fixtureDoubleClicked();

public slots:
    void onImportClicked();
    void onRefreshClicked();
    void onPatchListSelectionChanged();
    void onTreeFixtureDoubleClick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void selectImportedRow(const QString &baseName);

    QControlSearchBox *m_search;
    QPXR5AdvancedPushButton *m_refresh;
    QPXR5AdvancedPushButton *m_import;
    QControlFixtureList *m_list;
    QButtonGroup *m_sources;
};
