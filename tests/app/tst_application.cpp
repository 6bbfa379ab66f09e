// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The application object: an exception that ends the handling of an event is shown in a modal
// box titled "Glimmet" with an error icon and OK, and the event loop goes on; every window gets
// the game's icon, drawn at six sizes.
#include "app/Application.h"
#include "core/GlimmetError.h"

#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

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

// The largest difference of one premultiplied channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = reinterpret_cast<const QRgb*>(x.scanLine(row))[column];
            const QRgb q = reinterpret_cast<const QRgb*>(y.scanLine(row))[column];
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void anErrorInAnEventIsShownAndTheLoopGoesOn();
    void windowIconAtEverySize();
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

void TestApplication::windowIconAtEverySize()
{
    const QIcon icon = QApplication::windowIcon();
    const QList<int> drawn{16, 32, 48, 64, 128, 256};
    QList<QSize> offered;
    for (int side : drawn)
        offered << QSize(side, side);
    QCOMPARE(icon.availableSizes(), offered);

    // Each size is its own picture; a size between them is the next larger one scaled down.
    for (int side : drawn) {
        const QImage drawnPicture = QImage(QStringLiteral(":/artwork/icon-%1.png").arg(side))
                                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(!drawnPicture.isNull(), qPrintable(QString::number(side)));
        QCOMPARE(icon.pixmap(QSize(side, side))
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 drawnPicture);
    }
    const QImage between = icon.pixmap(QSize(24, 24)).toImage();
    QCOMPARE(between.size(), QSize(24, 24));
    const QImage from32 = QImage(QStringLiteral(":/artwork/icon-32.png"))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage from16 = QImage(QStringLiteral(":/artwork/icon-16.png"))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QVERIFY(largestDifference(between, from32) <= 2);
    QVERIFY(largestDifference(between, from16) > 2);
    // Larger than the largest: the largest picture, scaled up.
    QCOMPARE(icon.pixmap(QSize(512, 512)).size(), QSize(512, 512));
    QVERIFY(!icon.pixmap(QSize(16, 16), QIcon::Disabled).isNull());
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
