#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The frameless window around the main window: its own title bar, moved
// and resized through the window system (Win32WindowHelper), geometry kept in
// "window/wGeometry".
class QPXR5MainWindowBorderless : public QWidget
{
    Q_OBJECT
public:
    QPXR5MainWindowBorderless(const QString &title, QWidget *content);
    ~QPXR5MainWindowBorderless() override;

    QWidget *content() const { return m_content; }

    void restoreGeometryFromSettings();
    void saveGeometryToSettings() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_titleBar;
    QLabel *m_title;
    QWidget *m_content;
};
