#pragma once

#include <QSlider>

// A slider that reports what the catalogue's position sliders react to: the
// user moving it (dragging, track clicks, keys), the mouse button released
// over it and a key released on it. Values set by the program raise none of
// these; out-of-range values take the nearest end, as QSlider does.
class TrackBar : public QSlider
{
    Q_OBJECT
public:
    explicit TrackBar(QWidget *parent = nullptr);

    // Programmatic changes, which never count as the user scrolling.
    void SetValue(int value);
    void SetMinimum(int value);
    void SetMaximum(int value);

signals:
    void Scroll();
    void MouseUp();
    void KeyUp();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool m_bUserAction = false;
};
