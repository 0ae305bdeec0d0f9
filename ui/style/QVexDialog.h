#pragma once

#include <QDialog>

class QLayout;
class QVBoxLayout;

// The base of the controller's own dialogs: the title in upper case, the
// subclass's layout on top of the content, the focus handed back to the
// parent when the dialog hides.
class QVexDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QVexDialog(QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());

    void setTitle(const QString &title);
    // Inserted above everything else in the content; the dialog then keeps
    // the size its layout asks for.
    void setContentLayout(QLayout *layout);

    // Dialogs that stay open beside the main window set it: showing and
    // hiding them then never runs the modal dialog's own steps.
    void setNonModalDialogFlag(bool nonModal = true);
    bool nonModalDialogFlag() const { return m_nonModal; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVBoxLayout *m_mainLayout;
    QVBoxLayout *m_contentLayout;
    bool m_nonModal = false;
};
