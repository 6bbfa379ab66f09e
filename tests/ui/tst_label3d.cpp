// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The shadowed label, checked on its pixels. Text is drawn without antialiasing so every pixel is
// exactly the background, the shadow or the text colour; the checks guard the shadow's offset
// and drawing order, the disabled grey, the 255-character cut, the ampersand rules, the
// background fill of opaque labels and the no-repaint rule of the shadow colour setter.

#include "ui/Label3D.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QtTest>

namespace {

// The checks compare pixels by exact equality, so these four must stay pairwise different. The
// host's green also has to differ from the label's blue, or a transparent label could not be told
// from an opaque one.
const QColor Host(0, 160, 0);
const QColor Back(0, 0, 255);
const QColor Shadow(255, 0, 0);
const QColor Text(0, 0, 0);

// Counts the paint events that reach the label and passes each one on, so the drawing stays that
// of TLabel3D.
class CountingLabel : public TLabel3D {
public:
    using TLabel3D::TLabel3D;
    // Open to the tests, which set it back to zero once the first paints are over.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        TLabel3D::paintEvent(event);
    }
};

// A green host with one label at (10, 10): opaque, blue background, black text, red shadow.
struct Fixture {
    QWidget host;
    // Owned by the host as its Qt parent, so it is deleted with the host and must not be deleted
    // by a test.
    CountingLabel* label;

    // The host is 20 pixels larger each way, which leaves a 10-pixel green margin on every side of
    // the label.
    explicit Fixture(const QString& text, QSize size = QSize(90, 30))
    {
        host.resize(size + QSize(20, 20));
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, Host);
        host.setPalette(pal);
        host.setAutoFillBackground(true);
        label = new CountingLabel(text, &host);
        label->setGeometry(QRect(QPoint(10, 10), size));
        QFont font = GameFont(16, true);
        // A smoothed glyph edge would blend two colours and match none of the four, which would
        // break the pixel counts and the neighbour checks.
        font.setStyleStrategy(QFont::NoAntialias);
        label->setFont(font);
        QPalette own = label->palette();
        own.setColor(QPalette::Window, Back);
        label->setPalette(own);
        label->setTextColour(Text);
        label->setShadowColor(Shadow);
    }

    // The label's area as the host shows it.
    QImage image()
    {
        // Grabs the host and not the label, so that green shows through a transparent label.
        // Grabbing also works on a widget that was never shown. After the crop, pixel (0, 0) is
        // the label's own top left corner, and the RGB32 format leaves every pixel opaque for the
        // comparisons.
        return host.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(label->geometry());
    }
};

// QColor equality also compares the colour model and alpha, so the colour passed in must be an
// opaque RGB one.
QList<QPoint> pixelsOf(const QImage& image, const QColor& colour)
{
    QList<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                found.append(QPoint(x, y));
    return found;
}

// Ink is whatever is not background, so the shadow counts as well as the text.
bool hasInk(const QImage& image, const QColor& background)
{
    return pixelsOf(image, background).size() != qsizetype(image.width()) * image.height();
}

// Gives -1 when there is no ink. Rows are visited downwards, so the last assignment is the lowest
// row.
int lowestInkRow(const QImage& image, const QColor& background)
{
    int lowest = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                lowest = y;
    return lowest;
}

// Also -1 without ink. Here the maximum is needed, because x starts again at 0 on each row.
int rightmostInkColumn(const QImage& image, const QColor& background)
{
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                right = qMax(right, x);
    return right;
}

}  // namespace

class TestLabel3D : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs these slots by name: one ending in _data fills a table, and the slot without
    // the ending runs once per row. Renaming one of a pair means renaming the other.
    void shadowLiesOneRightOneDownUnderTheText_data();
    void shadowLiesOneRightOneDownUnderTheText();
    void backgroundFillsOnlyWhenOpaque_data();
    void backgroundFillsOnlyWhenOpaque();
    void drawsAtMostTheFirst255Characters_data();
    void drawsAtMostTheFirst255Characters();
    void wrapsWordsExpandsTabsAndStartsAtTheTop();
    void horizontalPlacementFollowsTheAlignment_data();
    void horizontalPlacementFollowsTheAlignment();
    void ampersands_data();
    void ampersands();
    void accelCharIsUnderlined();
    void sameShadowColourDoesNotRepaint();
    void defaultShadowIsAButtonHighlight_data();
    void defaultShadowIsAButtonHighlight();
    void newLabelIsOnePixelLargerThanAPlainOne();
    void buddyShortcutStillMovesTheFocus();
};

// The textColour column is the colour expected on screen. In the disabled rows it is the grey,
// which the test never sets on the label.
void TestLabel3D::shadowLiesOneRightOneDownUnderTheText_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QColor>("textColour");
    QTest::newRow("enabled, left") << true << int(Qt::AlignLeft) << Text;
    QTest::newRow("enabled, centred") << true << int(Qt::AlignHCenter) << Text;
    QTest::newRow("enabled, right") << true << int(Qt::AlignRight) << Text;
    QTest::newRow("enabled, own colour") << true << int(Qt::AlignLeft) << QColor(0, 96, 96);
    QTest::newRow("disabled: grey over the same shadow")
        << false << int(Qt::AlignLeft) << QColor(TLabel3D::GrayText);
    QTest::newRow("disabled, right") << false << int(Qt::AlignRight) << QColor(TLabel3D::GrayText);
}

void TestLabel3D::shadowLiesOneRightOneDownUnderTheText()
{
    QFETCH(bool, enabled);
    QFETCH(int, alignment);
    QFETCH(QColor, textColour);
    Fixture f(QStringLiteral("HMW"));
    f.label->setAlignment(Qt::Alignment(alignment));
    // A disabled label keeps the fixture's black, so finding grey in the image shows that the
    // disabled state overrides the label's own colour.
    if (enabled)
        f.label->setTextColour(textColour);
    f.label->setEnabled(enabled);
    const QImage image = f.image();

    const QList<QPoint> text = pixelsOf(image, textColour);
    const QList<QPoint> shadow = pixelsOf(image, Shadow);
    const qsizetype background = pixelsOf(image, Back).size();
    QVERIFY(!text.isEmpty());
    QVERIFY(!shadow.isEmpty());
    // In the 90 by 30 label the three counts must add up to 2700, which rules out a fourth colour
    // anywhere.
    QCOMPARE(text.size() + shadow.size() + background, qsizetype(image.width()) * image.height());

    const QRect inside = image.rect();
    // Each shadow pixel needs a text pixel up-left of it. In row or column 0 that neighbour lies
    // outside the image, where pixelColor gives an invalid colour, so a shadow there fails too.
    for (const QPoint& p : shadow)
        QVERIFY2(image.pixelColor(p - QPoint(1, 1)) == textColour,
                 qPrintable(QStringLiteral("stray shadow at %1,%2").arg(p.x()).arg(p.y())));
    // The reverse direction: down-right of a text pixel there must be shadow or more text. Text in
    // the last row or column is skipped, since its shadow is clipped away.
    for (const QPoint& p : text) {
        const QPoint below = p + QPoint(1, 1);
        if (inside.contains(below))
            QVERIFY2(image.pixelColor(below) != Back,
                     qPrintable(QStringLiteral("no shadow under %1,%2").arg(p.x()).arg(p.y())));
    }
    // The text is drawn over its shadow: a thick stroke keeps text colour where the shadow of
    // the pixel up-left falls.
    const bool textOverShadow = std::any_of(text.begin(), text.end(), [&](const QPoint& p) {
        // If (5, 5) and (6, 6) both belong to a stroke, the shadow of the first falls on the
        // second. Drawn last, the shadow would turn (6, 6) red, and no such pair could exist, so a
        // single pair is enough proof.
        return inside.contains(p - QPoint(1, 1)) &&
               image.pixelColor(p - QPoint(1, 1)) == textColour;
    });
    QVERIFY(textOverShadow);
}

void TestLabel3D::backgroundFillsOnlyWhenOpaque_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("corner");
    QTest::newRow("opaque") << false << QStringLiteral("A") << Back;
    QTest::newRow("opaque, empty") << false << QString() << Back;
    QTest::newRow("transparent") << true << QStringLiteral("A") << Host;
    QTest::newRow("transparent, empty") << true << QString() << Host;
}

void TestLabel3D::backgroundFillsOnlyWhenOpaque()
{
    QFETCH(bool, transparent);
    QFETCH(QString, text);
    QFETCH(QColor, corner);
    Fixture f(text);
    f.label->setTransparent(transparent);
    const QImage image = f.image();
    // The short caption leaves the bottom corners free, so they show the bare background: blue
    // when opaque, the host's green when transparent.
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), corner);
    QCOMPARE(image.pixelColor(0, image.height() - 1), corner);
    // An empty caption draws nothing but the background.
    QCOMPARE(hasInk(image, corner), !text.isEmpty());
}

void TestLabel3D::drawsAtMostTheFirst255Characters_data()
{
    // Each text ends in an X that lands on a line of its own; the filler wraps, so the X is in
    // view whenever it is drawn. Characters are counted as code points.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lastDrawn");
    // Two code points but three 16-bit units. Repeated 127 times it makes 254 code points in 381
    // units, so the X after it is the 255th character. A limit counted in 16-bit units would cut
    // the text long before that X and fail the row.
    const QString script = QStringLiteral("\U0001D4D0 ");  // outside the 16-bit range
    QTest::newRow("X is the 255th") << QString(254, QLatin1Char(' ')) + QLatin1Char('X') << true;
    QTest::newRow("X is the 256th") << QString(255, QLatin1Char(' ')) + QLatin1Char('X') << false;
    QTest::newRow("X is the 255th after surrogate pairs")
        << script.repeated(127) + QLatin1Char('X') << true;
    QTest::newRow("X is the 256th after surrogate pairs")
        << script.repeated(127) + QStringLiteral("\U0001D4D0X") << false;
}

void TestLabel3D::drawsAtMostTheFirst255Characters()
{
    QFETCH(QString, text);
    QFETCH(bool, lastDrawn);
    auto render = [](const QString& shown) {
        Fixture f(shown, QSize(200, 200));
        // Changing a copy of the fixture's font keeps antialiasing off; only the size differs,
        // small enough for the wrapped text to fit in view.
        QFont font = f.label->font();
        font.setPixelSize(10);
        f.label->setFont(font);
        return f.image();
    };
    const QImage full = render(text);
    // The X is a single 16-bit unit, so chopped(1) removes exactly it. The two images differ only
    // if the X was drawn: as the 256th character it is cut off in the first image already, and
    // both come out equal.
    QCOMPARE(full != render(text.chopped(1)), lastDrawn);
}

void TestLabel3D::wrapsWordsExpandsTabsAndStartsAtTheTop()
{
    // Two words that do not fit one line of a tall label aligned to the bottom: both lines are
    // drawn from the top, and nothing reaches the lower half.
    Fixture wrapped(QStringLiteral("MMM MMM"), QSize(60, 90));
    wrapped.label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // Bottom alignment and no word wrap are both set against the expected result, to show that the
    // label wraps and starts at the top regardless.
    wrapped.label->setWordWrap(false);
    const QImage image = wrapped.image();
    const int lowest = lowestInkRow(image, Back);
    QVERIFY(lowest > 22);  // a second line
    QVERIFY(lowest < 45);  // yet started at the top

    Fixture spaced(QStringLiteral("M M"), QSize(200, 30));
    Fixture tabbed(QStringLiteral("M\tM"), QSize(200, 30));
    // A tab drawn as an ordinary space would put both right edges in the same column. The 20
    // pixels demand a real jump to a tab stop.
    QVERIFY(rightmostInkColumn(tabbed.image(), Back) >
            rightmostInkColumn(spaced.image(), Back) + 20);
}

// The three ranges do not overlap, so text placed by the wrong alignment falls outside its row's
// range. The ink measured includes the shadow.
void TestLabel3D::horizontalPlacementFollowsTheAlignment_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("left");   // where the ink starts, in a 200-pixel label
    QTest::addColumn<int>("right");  // and where it ends
    QTest::newRow("left") << int(Qt::AlignLeft) << 0 << 60;
    QTest::newRow("centred") << int(Qt::AlignHCenter) << 70 << 130;
    QTest::newRow("right") << int(Qt::AlignRight) << 140 << 199;
}

void TestLabel3D::horizontalPlacementFollowsTheAlignment()
{
    QFETCH(int, alignment);
    QFETCH(int, left);
    QFETCH(int, right);
    Fixture f(QStringLiteral("MM"), QSize(200, 30));
    f.label->setAlignment(Qt::Alignment(alignment) | Qt::AlignVCenter);
    const QImage image = f.image();
    int first = image.width();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Back)
                first = qMin(first, x);
    const int last = rightmostInkColumn(image, Back);
    QVERIFY2(first >= left && last <= right,
             qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
}

// The sameAsPlain text is drawn with accelerators off, so it stands for exactly the characters
// that should appear.
void TestLabel3D::ampersands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accel");
    QTest::addColumn<QString>("sameAsPlain");
    QTest::newRow("&& draws one &") << QStringLiteral("A&&B") << true << QStringLiteral("A&B");
    QTest::newRow("lone && at the end") << QStringLiteral("&&") << true << QStringLiteral("&");
    QTest::newRow("without accelerators & is drawn")
        << QStringLiteral("A&B") << false << QStringLiteral("A&B");
    QTest::newRow("without accelerators && is drawn twice")
        << QStringLiteral("&&") << false << QStringLiteral("&&");
}

void TestLabel3D::ampersands()
{
    QFETCH(QString, text);
    QFETCH(bool, accel);
    QFETCH(QString, sameAsPlain);
    Fixture drawn(text);
    drawn.label->setShowAccelChar(accel);
    Fixture plain(sameAsPlain);
    plain.label->setShowAccelChar(false);
    QCOMPARE(drawn.image(), plain.image());
    // And it differs from the other reading of the same text.
    Fixture other(text);
    // With the flag reversed, "A&B" loses its ampersand and "&&" changes between one and two.
    // Equal images here would mean the flag has no effect.
    other.label->setShowAccelChar(!accel);
    QVERIFY(drawn.image() != other.image());
}

void TestLabel3D::accelCharIsUnderlined()
{
    Fixture marked(QStringLiteral("&A"));
    Fixture plain(QStringLiteral("A"));
    plain.label->setShowAccelChar(false);
    const QImage a = marked.image();
    const QImage b = plain.image();
    // Measured on the unmarked letter with its shadow, so the mark has to start below both.
    const int glyphBottom = lowestInkRow(b, Back);
    // Without this check, a label that drew no mark would pass the loop below, which looks only at
    // differing pixels. The loop in turn catches an ampersand drawn as a character, since that
    // would shift the letter and change rows above its bottom.
    QVERIFY(a != b);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelColor(x, y) != b.pixelColor(x, y))
                QVERIFY2(y > glyphBottom, "the mark is not under the letter");
}

void TestLabel3D::sameShadowColourDoesNotRepaint()
{
    Fixture f(QStringLiteral("Skóre:"));
    // Paint events reach only visible widgets, so unlike the tests that grab an image, this one
    // has to show the host.
    f.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.host));
    QTRY_VERIFY(f.label->paints > 0);
    // Lets paints that are still queued arrive before the count is cleared; a late one would look
    // like a repaint caused by the setter.
    QTest::qWait(20);
    f.label->paints = 0;

    f.label->setShadowColor(Shadow);
    // A repaint request is only queued, so the count has to be read after the event loop has run.
    // Read straight after the setter, it could be zero even if a repaint was on its way.
    QTest::qWait(50);
    QCOMPARE(f.label->paints, 0);

    // The counter-check: a different colour must repaint, which shows that the zero above was not
    // due to a label that never repaints.
    f.label->setShadowColor(QColor(128, 0, 0));
    QTRY_VERIFY(f.label->paints > 0);
    QCOMPARE(f.label->ShadowColor(), QColor(128, 0, 0));
}

void TestLabel3D::defaultShadowIsAButtonHighlight_data()
{
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("shadow");
    QTest::newRow("white highlight") << QColor(255, 255, 255) << QColor(255, 255, 255);
    QTest::newRow("near-white highlight is kept") << QColor(250, 248, 240) << QColor(250, 248, 240);
    QTest::newRow("dark theme falls back to white") << QColor(70, 70, 70) << QColor(255, 255, 255);
}

void TestLabel3D::defaultShadowIsAButtonHighlight()
{
    QFETCH(QColor, light);
    QFETCH(QColor, shadow);
    // The palette is shared by the whole application, so it is put back before the comparison.
    // QCOMPARE leaves the function on failure and would otherwise pass the changed palette on to
    // later tests. Reading the colour after the restore also shows that it was settled when the
    // label was made.
    const QPalette saved = QApplication::palette();
    QPalette pal = saved;
    pal.setColor(QPalette::Light, light);
    QApplication::setPalette(pal);
    TLabel3D label;
    QApplication::setPalette(saved);
    QCOMPARE(label.ShadowColor(), shadow);
}

// A plain QLabel with the same parent gives the reference size, so no number depends on Qt's
// defaults. The extra column and row match the shadow's offset of (1, 1).
void TestLabel3D::newLabelIsOnePixelLargerThanAPlainOne()
{
    QWidget parent;
    QLabel plain(&parent);
    TLabel3D shadowed(&parent);
    QCOMPARE(shadowed.size(), plain.size() + QSize(1, 1));
    QCOMPARE(shadowed.pos(), plain.pos());
}

void TestLabel3D::buddyShortcutStillMovesTheFocus()
{
    QWidget window;
    window.resize(200, 80);
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 10, 100, 20);
    // The ampersand makes Alt+J the label's shortcut, which must go on working although the label
    // draws its text in its own way.
    auto* label = new TLabel3D(QStringLiteral("&Jméno"), &window);
    label->setGeometry(10, 40, 60, 20);
    auto* buddy = new QLineEdit(&window);
    buddy->setGeometry(80, 40, 100, 20);
    label->setBuddy(buddy);
    window.show();
    window.activateWindow();
    // Keyboard focus and shortcuts need an active window; being visible is not enough.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus starts on the other field, so that finding it on the buddy can only be the work of
    // the shortcut.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());

    QTest::keyClick(&window, Qt::Key_J, Qt::AltModifier);
    QTRY_VERIFY(buddy->hasFocus());
}

// Supplies a main function with the QApplication that widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestLabel3D)
#include "tst_label3d.moc"
