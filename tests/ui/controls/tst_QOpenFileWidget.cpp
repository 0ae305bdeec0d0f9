#include "QOpenFileWidget.h"
#include "ZenTestMain.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// What the file dialog looked like when it opened.
struct SeenDialog
{
    QString title;
    QString folder;
    QStringList filters;
};

// Answers the next file dialog as a person would, once it is up and ready:
// `answer` types a path and opens it, or cancels, and says whether it could.
// Gives up (closing whatever modal window is open) after two seconds, so
// that a test never hangs.
void answerNextFileDialog(QObject *owner, SeenDialog *seen, const std::function<bool(QFileDialog *)> &answer)
{
    auto *timer = new QTimer(owner);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        const bool lastTry = ++*tries >= 100;
        if (dialog && seen->title.isNull())
            *seen = {dialog->windowTitle(), dialog->directory().absolutePath(), dialog->nameFilters()};
        if (dialog && answer(dialog)) {
            timer->stop();
        } else if (lastTry) {
            timer->stop();
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start(20);
}

// The dialog's own buttons; false while the button is disabled.
bool pressDialogButton(QFileDialog *dialog, QDialogButtonBox::StandardButton which)
{
    QPushButton *button = dialog->findChild<QDialogButtonBox *>()->button(which);
    if (!button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// The path typed into the dialog's file name field, then Open; false while
// the dialog has not taken the path yet.
bool openTyped(QFileDialog *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name->text() != path)
        name->setText(path);
    return pressDialogButton(dialog, QDialogButtonBox::Open);
}

QLabel *nameLabel(QOpenFileWidget &chooser)
{
    return chooser.findChild<QLabel *>(QStringLiteral("OpenFileLabel"));
}

QPushButton *browseButton(QOpenFileWidget &chooser)
{
    return chooser.findChild<QPushButton *>();
}

} // namespace

// The media file row of the effect rack.
class tst_QOpenFileWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip;
    QString m_other;

private slots:
    void initTestCase()
    {
        // Qt's own dialog, which the test can answer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("media/loops")));
        m_clip = m_dir.filePath(QStringLiteral("media/intro clip.mp4"));
        m_other = m_dir.filePath(QStringLiteral("media/loops/stars.gif"));
        for (const QString &path : {m_clip, m_other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void showsNameWithPathAsTooltip()
    {
        QOpenFileWidget chooser;
        QCOMPARE(nameLabel(chooser)->text(), QStringLiteral("No file selected"));
        QVERIFY(nameLabel(chooser)->toolTip().isEmpty());
        QCOMPARE(browseButton(chooser)->text(), QStringLiteral("..."));

        QSignalSpy changed(&chooser, &QOpenFileWidget::valueChanged);
        chooser.setFileName(m_clip);
        QCOMPARE(nameLabel(chooser)->text(), QStringLiteral("intro clip.mp4"));
        QCOMPARE(nameLabel(chooser)->toolTip(), m_clip);
        QCOMPARE(changed.count(), 0);

        chooser.setFileName(QString());
        QCOMPARE(nameLabel(chooser)->text(), QStringLiteral("No file selected"));
        QVERIFY(nameLabel(chooser)->toolTip().isEmpty());
    }

    // The dialog opens in the home folder, then in the chosen file's folder;
    // a cancelled dialog changes nothing.
    void choosingAndCancelling()
    {
        QOpenFileWidget chooser;
        chooser.setFilter(QStringLiteral("Media (*.mp4 *.gif)"));
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QSignalSpy changed(&chooser, &QOpenFileWidget::valueChanged);

        const auto cancel = [](QFileDialog *dialog) { return pressDialogButton(dialog, QDialogButtonBox::Cancel); };
        SeenDialog seen;
        answerNextFileDialog(&chooser, &seen, [&](QFileDialog *dialog) { return openTyped(dialog, m_clip); });
        QTest::mouseClick(browseButton(chooser), Qt::LeftButton);
        QCOMPARE(seen.title, QStringLiteral("Open multimedia file"));
        QCOMPARE(seen.folder, QDir::home().absolutePath());
        QCOMPARE(seen.filters, QStringList{QStringLiteral("Media (*.mp4 *.gif)")});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), m_clip);
        QCOMPARE(nameLabel(chooser)->text(), QStringLiteral("intro clip.mp4"));
        QCOMPARE(nameLabel(chooser)->toolTip(), m_clip);

        seen = {};
        answerNextFileDialog(&chooser, &seen, cancel);
        QTest::mouseClick(browseButton(chooser), Qt::LeftButton);
        QCOMPARE(seen.folder, m_dir.filePath(QStringLiteral("media")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(nameLabel(chooser)->toolTip(), m_clip);

        seen = {};
        answerNextFileDialog(&chooser, &seen, [&](QFileDialog *dialog) { return openTyped(dialog, m_other); });
        QTest::mouseClick(browseButton(chooser), Qt::LeftButton);
        QCOMPARE(seen.folder, m_dir.filePath(QStringLiteral("media")));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(nameLabel(chooser)->text(), QStringLiteral("stars.gif"));

        seen = {};
        answerNextFileDialog(&chooser, &seen, cancel);
        QTest::mouseClick(browseButton(chooser), Qt::LeftButton);
        QCOMPARE(seen.folder, m_dir.filePath(QStringLiteral("media/loops")));
    }
};

ZEN_TEST_MAIN(tst_QOpenFileWidget)
#include "tst_QOpenFileWidget.moc"
