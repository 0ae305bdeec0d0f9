#pragma once

#include <QWidget>

class QElideLabel;
class QPushButton;

// A file chooser row: the chosen file's name and a "..." button that opens
// a file dialog in the chosen file's folder.
class QOpenFileWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QOpenFileWidget(QWidget *parent = nullptr);

    // Quietly: no valueChanged.
    void setFileName(const QString &fileName);
    QString fileName() const { return m_fileName; }
    // The file dialog's name filter.
    void setFilter(const QString &filter) { m_filter = filter; }
    void updateLabel();

signals:
    void valueChanged(QString fileName);

public slots:
    void openFile();

private:
    QPushButton *m_button;
    QElideLabel *m_label;
    QString m_fileName;
    QString m_filter;
};
