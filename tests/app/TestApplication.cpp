// The program's error box: an exception that ends the handling of an event is shown in a modal
// box titled "Glimmet" with an error icon and OK, and the event loop goes on.
#include "Application.h"
#include "GlimmetError.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class Thrower : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw GlimmetError("Cannot open file Intro-p.zcb");
        return QObject::event(event);
    }
};

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void anErrorInAnEventIsShownAndTheLoopGoesOn();
};

void TestApplication::anErrorInAnEventIsShownAndTheLoopGoesOn()
{
    Thrower thrower;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

    // Read the box while it is up, then press its OK.
    QTimer reader;
    connect(&reader, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        }
    });
    reader.start(10);
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    bool loopWentOn = false;
    QTimer::singleShot(200, [&] { loopWentOn = true; });
    QTRY_VERIFY(loopWentOn);

    QCOMPARE(title, QStringLiteral("Glimmet"));
    QCOMPARE(text, QStringLiteral("Cannot open file Intro-p.zcb."));
    QCOMPARE(icon, QMessageBox::Critical);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestApplication.moc"
