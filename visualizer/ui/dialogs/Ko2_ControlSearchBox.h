#pragma once

#include <QLineEdit>

class QAction;
class QMenu;
class QToolButton;

namespace Ko2 {

// The library tree's search field: a search button at the left whose menu
// chooses between searching fixture names and brands, and a clear button at
// the right, shown while there is text. Every change of the text or of the
// choice searches again.
class QControlSearchBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit QControlSearchBox(QWidget *parent = nullptr);

    QToolButton *clearButton() const { return m_clearButton; }
    QToolButton *searchButton() const { return m_searchButton; }
    QAction *fixtureAction() const { return m_fixtureAction; }
    QAction *brandAction() const { return m_brandAction; }

signals:
    void searchFixture(const QString &text);
    void searchBrand(const QString &text);

public slots:
    void updateFixtureSearch();
    void updateBrandSearch();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void updateClearButton(const QString &text);

private:
    QToolButton *m_clearButton;
    QToolButton *m_searchButton;
    QMenu *m_menu;
    QAction *m_fixtureAction;
    QAction *m_brandAction;
};

} // namespace Ko2
