#pragma once

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "ColorPalette.h"
#include "QVexColor.h"

class QSettings;

// The application object shared by the programs: the message boxes every
// screen asks its questions with, the main window those boxes sit on, the
// built-in and user colour palettes and the favourite colours.
class QVexApplication : public QApplication
{
public:
    // Stands in for a message box: receives what the box would show and
    // answers the standard button code of the button "pressed".
    using MessageAnswer = std::function<int(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons)>;

    QVexApplication(int &argc, char **argv);
    ~QVexApplication() override;

    static QVexApplication *instance() { return s_instance; }

    QWidget *mainWindow() const { return m_mainWindow; }
    void setMainWindow(QWidget *window) { m_mainWindow = window; }

    virtual bool question(QWidget *parent, const QString &title, const QString &text);
    // Answers QMessageBox::Yes, No or Cancel.
    virtual int questionYesNoCancel(QWidget *parent, const QString &title, const QString &text);
    virtual void information(QWidget *parent, const QString &title, const QString &text);
    virtual void information(const QString &title, const QString &text);

    // While set, no box is shown and the function answers instead (tests, and
    // runs without anyone to answer); an empty function restores the boxes.
    void setMessageAnswer(MessageAnswer answer) { m_messageAnswer = std::move(answer); }

    void resetDefaultPalettes();
    void loadColorPalettes();
    const QList<ColorPalette> &palettes() const { return m_palettes; }
    const QList<ColorPalette> &defaultPalettes() const { return m_defaultPalettes; }
    // The loaded palettes that repeat no built-in palette.
    QList<ColorPalette> colorPalettes() const;

    // The user's documents folder followed by the application name; user
    // palettes live in its "Presets/Color Palettes/". An empty base restores
    // the documents folder.
    void setPaletteBaseFolder(const QString &folder) { m_paletteBaseFolder = folder; }
    QString paletteFolder() const;
    // A name can become a file name in the palette folder only when it cannot
    // point anywhere else: not empty, no separator, not "." or "..".
    static bool isValidPaletteName(const QString &name);

    // False when the name is refused, the user keeps an existing file, or
    // the file cannot be written; an existing file is replaced only once the
    // new one is complete.
    bool savePalette(const QList<QVexColor> &colors, const QString &name);
    bool deletePalette(const QString &name, bool toTrash);
    // Deletes the file the palette was read from.
    bool deletePalette(const ColorPalette &palette, bool toTrash);
    // Writes the new file first and removes the palette's own file only once
    // that worked, so a kept file or a failed write loses nothing. The same
    // name changes nothing.
    bool renamePalette(const ColorPalette &palette, const QString &newName);

    static QPixmap paletteStripPixmap(const QList<QVexColor> &colors);

    QList<QVexColor> favoriteColors() const { return m_favoriteColors; }
    void setFavoriteColors(const QList<QVexColor> &colors) { m_favoriteColors = colors; }
    // The settings key "favoritesColors": a list of colour text forms.
    void readFavoriteColors(const QSettings &settings);
    void writeFavoriteColors(QSettings &settings) const;

private:
    int ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons);
    QString palettePath(const QString &name) const;
    // Asks before replacing an existing file unless that file is ownPath.
    bool writePalette(const QList<QVexColor> &colors, const QString &name, const QString &ownPath);
    bool removePaletteFile(const QString &path, bool toTrash) const;

    static QVexApplication *s_instance;

    QPointer<QWidget> m_mainWindow;
    MessageAnswer m_messageAnswer;
    QList<ColorPalette> m_palettes;
    QList<ColorPalette> m_defaultPalettes;
    QList<QVexColor> m_favoriteColors;
    QString m_paletteBaseFolder;
};
