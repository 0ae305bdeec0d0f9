#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QStyle>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLayout;
class QToolButton;
class QVBoxLayout;
class Win32WindowHelper;

// The dialog window of both programs: frameless, with a title bar of its own
// (centred title; minimize, maximize and close buttons), a content area, an
// optional row of standard buttons, and optionally its place remembered in
// the settings under "window/" + title + "Pos".
class QDialogBorderless : public QDialog
{
    Q_OBJECT

public:
    explicit QDialogBorderless(QWidget *parent = nullptr,
                               QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::NoButton,
                               QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);

    void setTitle(const QString &title);
    // Both go on top of the content; the dialog then keeps the size they ask for.
    void setContentLayout(QLayout *layout);
    void setContentWidget(QWidget *widget);
    void setContentMargins(int left, int top, int right, int bottom);
    void setResizable(bool resizable);

    // The size becomes the one given, whatever the layout asks for.
    void setFixedSize(const QSize &size);
    void setFixedSize(int width, int height);
    void setFixedWidth(int width);
    void setFixedHeight(int height);
    // Names other screens know the fixed-size setters by.
    void fixWidth(int width) { setFixedWidth(width); }
    void setFixedDialogSize(const QSize &size) { setFixedSize(size); }
    void setFixedOuterSize(const QSize &size) { setFixedSize(size); }

    // The content's size with the title bar on top.
    void resizeContent(const QSize &size);
    // Before scaling; scaled by the rounded ratio.
    void setTitleBarHeight(int height);

    void setWindowFlags(Qt::WindowFlags flags);
    void setWindowFlag(Qt::WindowType flag, bool on = true);
    void setCloseButtonEnabled(bool enabled);
    void updateTitleButtons();

    void setSaveGeometry(bool save) { m_saveGeometry = save; }
    void setRememberGeometry(bool save) { setSaveGeometry(save); }
    bool saveGeometryEnabled() const { return m_saveGeometry; }
    // The settings key of the remembered geometry.
    QString geometryKey() const { return geometryKeyFor(windowTitle()); }
    static QString geometryKeyFor(const QString &title);

    virtual QSize outerSize() const;

    QWidget *titleBar() const { return m_titleBar; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QToolButton *closeButton() const { return m_closeButton; }
    QToolButton *minimizeButton() const { return m_minimizeButton; }
    QToolButton *maximizeButton() const { return m_maximizeButton; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }
    QWidget *contentWidget() const { return m_contentWidget; }
    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    Win32WindowHelper *windowHelper() const { return m_helper; }

signals:
    void closeRequested();

public slots:
    virtual void onButtonClicked(QAbstractButton *button);
    void onMaximizeClicked();

public:
    virtual void saveWindowGeometry();
    virtual bool restoreWindowGeometry();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

    // The ratio, at least 1.
    static float scale();

private:
    QToolButton *makeTitleButton(const QString &tooltip, QStyle::StandardPixmap pixmap);

    QWidget *m_titleBar = nullptr;
    QToolButton *m_closeButton = nullptr;
    QToolButton *m_minimizeButton = nullptr;
    QToolButton *m_maximizeButton = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QHBoxLayout *m_buttonRowLayout = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QWidget *m_contentWidget = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QLabel *m_titleLabel = nullptr;
    int m_resizeBorder = 6;
    int m_titleBarHeight = 30;
    bool m_saveGeometry = false;
    Win32WindowHelper *m_helper = nullptr;
};

// Restores a saved geometry and pulls the widget back inside the present
// screens (shrunk to fit) when it was saved on a screen that is gone.
bool restoreGeometryOnScreens(QWidget *widget, const QByteArray &geometry);

// The translation library's "tr", looked up by name at each use; the text
// itself when the library or its function is missing.
QString borderlessTr(const char *text);
// Where the translation library is looked for (a file name or path that
// QLibrary takes); "QtVexWord" unless set.
void setBorderlessTranslationLibrary(const QString &name);
