#pragma once

#include <QPixmap>
#include <QWidget>

class QElideLabel;
class QHBoxLayout;
class QLabel;
class QPXR5AdvancedPushButton;
class QPXR5MainWindowBorderless;

// The title bar the main window's frame draws for itself: application name,
// project title, a left and a right area for the main window's own widgets,
// then the minimise, maximise/restore and close buttons. Everything but the
// buttons and the inserted widgets drags the window.
class QPXR5MainWindowTitleBar : public QWidget
{
    Q_OBJECT

public:
    // The buttons act on the frame, also once the bar has moved elsewhere.
    QPXR5MainWindowTitleBar(const QString &title, QPXR5MainWindowBorderless *frame);

    // Stands at the index of the left area, aligned to the bottom; its
    // widgets stay clickable.
    void insertLeftWidget(QWidget *widget, int index);
    // Stands at the index of the right area, before the window buttons.
    void insertRightWidget(QWidget *widget, int index);
    // " - " followed by the text.
    void setProjectTitle(const QString &text);
    // The bar's height, and the window buttons' side.
    void setBarHeight(int height);

    QPXR5AdvancedPushButton *maximizeButton() const { return m_maximizeButton; }
    QPXR5AdvancedPushButton *minimizeButton() const { return m_minimizeButton; }
    QPXR5AdvancedPushButton *closeButton() const { return m_closeButton; }
    QLabel *applicationLabel() const { return m_applicationLabel; }
    QElideLabel *projectLabel() const { return m_projectLabel; }
    const QPixmap &restorePicture() const { return m_restorePicture; }
    const QPixmap &maximizePicture() const { return m_maximizePicture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPXR5AdvancedPushButton *makeWindowButton(const QString &toolTip, const QPixmap &picture);
    void registerClickable(QWidget *widget);

    QPXR5AdvancedPushButton *m_maximizeButton = nullptr;
    QPixmap m_restorePicture;
    QPixmap m_maximizePicture;
    QPXR5AdvancedPushButton *m_minimizeButton = nullptr;
    QPXR5AdvancedPushButton *m_closeButton = nullptr;
    QLabel *m_applicationLabel = nullptr;
    QElideLabel *m_projectLabel = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_leftArea = nullptr;
    QHBoxLayout *m_rightArea = nullptr;
    QPXR5MainWindowBorderless *m_frame;
};
