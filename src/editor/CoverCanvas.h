#pragma once

#include <QImage>
#include <QWidget>

// The editor's cover pane picCanvas: a grey surface with persistent drawing.
// What is drawn stays until the next drawing covers it or the canvas is
// cleared; the owner does the panning and tells it what to draw where.
class CoverCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit CoverCanvas(QWidget *parent = nullptr);

    // Back to plain grey.
    void Cls();
    // Draws `picture` 1:1 with its top-left corner at (x, y), over what is there.
    void PaintPicture(const QImage &picture, int x, int y);
    // The surface as it is drawn now.
    const QImage &Surface() const { return m_surface; }

signals:
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_surface;
};
