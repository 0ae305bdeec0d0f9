#pragma once

#include "QDialogBorderless.h"

class QAcceptableWidget;
class QLabel;

// The base of the controller's own dialogs: the title in upper case, larger
// buttons, a content page that may veto closing, the focus handed back to
// the parent when the dialog hides, and an optional progress percentage.
class QVexDialog : public QDialogBorderless
{
    Q_OBJECT

public:
    explicit QVexDialog(QWidget *parent = nullptr,
                        QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::NoButton,
                        QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);

    void setTitle(const QString &title);
    void setContentWidget(QWidget *widget);

    // The label shows prefix + percentage + suffix from then on.
    void setWaitLabel(QLabel *label, const QString &prefix = QString(), const QString &suffix = QString());

    // Dialogs that stay open beside the main window set it: showing them then
    // never runs the modal dialog's own placement.
    void setNonModalDialogFlag(bool nonModal = true);
    bool nonModalDialogFlag() const { return m_nonModal; }

public slots:
    void accept() override;
    void reject() override;
    void updateWaitRatio(float ratio);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QAcceptableWidget *m_acceptable = nullptr;
    QLabel *m_waitLabel = nullptr;
    QString m_waitPrefix;
    QString m_waitSuffix;
    bool m_nonModal = false;
};
