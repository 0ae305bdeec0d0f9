#pragma once

#include "QVexDialog.h"

#include <QByteArray>

class QLabel;
class QLineEdit;

// The hash the edit lock keeps of the user's password: Keccak-224 of its
// UTF-8 bytes (the Keccak submission, not FIPS SHA3-224), 28 bytes. Hashes
// stored by earlier installations were made this way and must keep
// unlocking.
QByteArray hashLockPassword(const QString &password);

// Asks for a new lock password twice; on Ok its hash is kept for the caller.
// The dialog reads and writes no settings.
class QLockWindow : public QVexDialog
{
    Q_OBJECT

public:
    explicit QLockWindow(QWidget *parent = nullptr);

    // Empty until the dialog was accepted.
    QByteArray passwordHash() const { return m_hash; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    QLabel *m_error;
    QByteArray m_hash;
};

// Asks for the lock password once and is accepted only when it hashes to
// the stored bytes.
class QUnlockWindow : public QVexDialog
{
    Q_OBJECT

public:
    explicit QUnlockWindow(const QByteArray &hash, QWidget *parent = nullptr);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QByteArray m_hash;
    QLineEdit *m_password;
    QLabel *m_error;
};
