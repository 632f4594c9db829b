#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

// A picture box with persistent drawing. It holds a committed picture (set
// from outside or committed from the drawing) and a drawn image of the box's
// own size: the back colour, the picture at 0,0, then whatever was drawn. The
// box shows the drawn image. With auto-size the box takes the size of every
// picture it is given. Sizes are pixels; colours are 0x00BBGGRR.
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor Back() const;
    // Keeps the drawn image at the box's size; a hidden box gets no resize events.
    void FitImage() const;

    QImage m_picture;
    mutable QImage m_image;
    uint32_t m_lBackColor = 0x00808080;
    bool m_bAutoSize = false;
};
