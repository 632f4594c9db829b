#include "windows/FormShowPic.h"

#include "widgets/Twips.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

FormShowPic::FormShowPic(QWidget *mainWindow, QMenu *popup)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint), m_popup(popup)
{
    setObjectName(QStringLiteral("FormShowPic"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // Moving over the viewer without a button resumes the slideshow too.
    setMouseTracking(true);
    ComxHid = new QPushButton(QStringLiteral("x"), this);
    ComxHid->setObjectName(QStringLiteral("ComxHid"));
    ComxHid->setGeometry(Twips::Rect(0, 0, 315, 285));
    ComxHid->installEventFilter(this);
    connect(ComxHid, &QPushButton::clicked, this, &FormShowPic::ComxHid_Click);
}

void FormShowPic::SetPicture(const QImage &picture)
{
    m_picture = picture;
    setFixedSize(picture.isNull() ? QSize(1, 1) : picture.size());
    update();
}

void FormShowPic::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
}

// A press pauses the slideshow, shows the menu on the right button and
// starts moving the window with the mouse.
void FormShowPic::mousePressEvent(QMouseEvent *event)
{
    if (onPress)
        onPress();
    if (event->button() == Qt::RightButton && m_popup)
        m_popup->exec(event->globalPosition().toPoint());
    m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
    m_bDragging = event->button() == Qt::LeftButton;
}

void FormShowPic::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_grab);
    if (onMove)
        onMove();
}

// The press of a single click moves the window and swallows its release;
// only the release that ends a double click closes the viewer.
void FormShowPic::mouseReleaseEvent(QMouseEvent *event)
{
    m_bDragging = false;
    if (event->button() == Qt::LeftButton && m_bDoubleClick)
        close();
}

void FormShowPic::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_bDoubleClick = event->button() == Qt::LeftButton;
}

void FormShowPic::keyPressEvent(QKeyEvent *)
{
    close();
}

// The window takes the keyboard before its button.
bool FormShowPic::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ComxHid && event->type() == QEvent::KeyPress)
    {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
