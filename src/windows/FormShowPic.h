#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

class QMenu;
class QPushButton;

// The picture viewer window: one screenshot at its full size, borderless and
// kept above the main window, dragged by the picture, closed by any key, a
// double click, its "x" button or the menu. Its context menu belongs to the
// main window and is handed in.
class FormShowPic : public QWidget
{
    Q_OBJECT

public:
    FormShowPic(QWidget *mainWindow, QMenu *popup);

    // Sizes the window to `picture` and shows it.
    void SetPicture(const QImage &picture);
    const QImage &Picture() const { return m_picture; }

    std::function<void()> onPress;
    std::function<void()> onMove;

    QPushButton *ComxHid = nullptr;

    void ComxHid_Click() { close(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QImage m_picture;
    QMenu *m_popup = nullptr;
    QPoint m_grab;
    bool m_bDragging = false;
    bool m_bDoubleClick = false;
};
