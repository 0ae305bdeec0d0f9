#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QBusyIndicator;
class QElideLabel;
class QLabel;
class QListWidget;
class QPushButton;
class QtVexBrokenLinkFixerView;
struct SBrokenLink;

// The row of one missing file: its name (the whole path as tooltip) and a
// Browse button. The record is the view's.
class QtVexBrokenLinkFixerTableItem : public QWidget
{
    Q_OBJECT

public:
    explicit QtVexBrokenLinkFixerTableItem(QtVexBrokenLinkFixerView *view);

    // Null leaves the row empty.
    void setBrokenLink(SBrokenLink *link);
    SBrokenLink *brokenLink() const { return m_link; }
    virtual void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    SBrokenLink *m_link = nullptr;
    QtVexBrokenLinkFixerView *m_view;
    QLabel *m_name;
    QPushButton *m_browse;
    QString m_fileName;
    QString m_path;
};

// The missing files of a project and the two ways to repair them: Browse on
// a row, or a search through a folder tree for files of the same names. It
// owns the records.
//
// The search walks the folders on a thread of the global pool, which only
// looks at the file system; what it finds is applied here, on the GUI
// thread, where the records, rows and project objects live.
class QtVexBrokenLinkFixerView : public QWidget
{
    Q_OBJECT

public:
    explicit QtVexBrokenLinkFixerView(QWidget *parent = nullptr);
    ~QtVexBrokenLinkFixerView() override;

    // Takes the record.
    void addBrokenLink(SBrokenLink *link);
    const QList<SBrokenLink *> &brokenLinks() const { return m_links; }
    // Repairs the record with a file the user chose; the record goes when
    // that worked. Also the dialog's answer for tests.
    bool repairChosen(SBrokenLink *link, const QString &path);

    QString searchFolder() const { return m_searchFolder; }
    bool isSearching() const { return m_searching; }
    // Asks for a folder; a chosen one is kept under "mediaSearchFolder".
    void chooseSearchFolder();
    // Rows follow the records: surplus rows go from the top.
    void updateList();

signals:
    void closeWindow();

public slots:
    void onSearchClicked();
    void onBrowseClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void removeBrokenLink(SBrokenLink *link);

    QList<SBrokenLink *> m_links;
    QString m_searchFolder;
    bool m_searching = false;
    QBusyIndicator *m_busy = nullptr;
    QListWidget *m_list;
    QElideLabel *m_folderLabel;
};
