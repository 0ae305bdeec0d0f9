#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QVBoxLayout;

// One line of a library's notice: a labelled value, a labelled link, or a
// whole licence text (no label).
struct SNoticeEntry
{
    SNoticeEntry(const QString &key, const QString &value);
    SNoticeEntry(const QString &key, const QString &link, const QString &linkText);
    explicit SNoticeEntry(const QString &text);

    QString key;
    bool isText = false;
    bool isLink = false;
    // The shown value, the link's target or the licence text.
    QString value;
    QString linkText;
};

// A library the program uses, as the notices dialog lists it.
struct SLibraryNotice
{
    QString name;
    QList<SNoticeEntry> entries;
};

// The notices of the libraries the program uses: a combo box of their names
// and the chosen one's lines below it. It shows only the records it is
// given.
class QLicenceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QLicenceWidget(QWidget *parent = nullptr);

    // Shown from the next showLibraries on.
    void addLibrary(const SLibraryNotice &library);
    virtual void showLibraries();

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onCurrentLibraryIndexChanged(int index);

private:
    QVBoxLayout *m_layout;
    QLabel *m_heading;
    QComboBox *m_libraries;
    QWidget *m_details = nullptr;
    QList<SLibraryNotice> m_notices;
};
