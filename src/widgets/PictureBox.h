#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

class QPainter;

// A picture box with persistent drawing. It holds a committed picture (set
// from outside or committed from the drawing) and a drawn image of the box's
// own size: the back colour, the picture at 0,0, then whatever was drawn. The
// box shows the drawn image. With auto-size the box takes the size of every
// picture it is given (removing the picture keeps the size). Sizes are
// pixels; colours are 0x00BBGGRR.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    const QImage &Picture() const { return m_picture; }
    bool HasPicture() const { return !m_picture.isNull(); }
    // Replaces the picture and clears the drawing to it; auto-size sizes the box to it.
    void SetPicture(const QImage &picture);
    void RemovePicture() { SetPicture(QImage()); }

    // What the box shows, at the box's size (null while the box is 0 wide or high).
    const QImage &Image() const;
    // Clears the drawing: back colour with the picture at 0,0.
    void Cls();
    // Draws `source` at x, y at its own size.
    void DrawImage(const QImage &source, int x, int y);
    // Draws `source` stretched to width x height at x, y (aspect not kept);
    // a width or height of -1 means the source's own.
    void DrawStretched(const QImage &source, int x, int y, int width, int height);
    // Runs `paint` on the drawn image (text, lines, shapes), then repaints.
    void Paint(const std::function<void(QPainter &)> &paint);
    // The drawn image becomes the picture.
    void Commit();
    // Repaints the box on the screen.
    void Refresh() { update(); }

    bool AutoSize() const { return m_bAutoSize; }
    void SetAutoSize(bool autoSize);
    uint32_t BackColor() const { return m_lBackColor; }
    void SetBackColor(uint32_t bgr);
    // Sizes the box in pixels; the drawing keeps its top-left part.
    void SizeTo(int width, int height);

    QSize sizeHint() const override;

    // Mouse buttons (1 left, 2 right, 4 middle) and shift state (1 Shift, 2 Ctrl, 4 Alt)
    // as the handlers take them; positions in pixels.
    static int ButtonOf(Qt::MouseButtons buttons);
    static int ShiftOf(Qt::KeyboardModifiers modifiers);

signals:
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QColor Back() const;
    // Keeps the drawn image at the box's size; a hidden box gets no resize events.
    void FitImage() const;

    QImage m_picture;
    mutable QImage m_image;
    uint32_t m_lBackColor = 0x00808080;
    bool m_bAutoSize = false;
};
