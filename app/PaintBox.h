#pragma once

#include <QImage>
#include <QWidget>

// A paint surface that keeps what was drawn on it: the well and the preview. Painting a square
// draws into a retained image at the screen's pixel density and asks for an update of that
// square only; a paint event copies the damaged part of the image.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    // A square whose outermost 1-pixel ring has the outline colour and whose inside the fill.
    void paintSquare(const QRect& square, QColor outline, QColor fill);
    void fill(QColor color);
    // The colour shown at a logical pixel (for tests and checks).
    QColor pixel(int x, int y) const;
    const QImage& image() const { return canvas; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensureCanvas();

    QImage canvas;
};
