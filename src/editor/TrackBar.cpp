/*
 * Tells slider moves by the user from changes by the program with one flag: a user action sets it,
 * and the next value change consumes it and emits Scroll.
 */
#include "editor/TrackBar.h"

#include <QKeyEvent>
#include <QMouseEvent>

TrackBar::TrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setTracking(true);
    // A user action is announced before its value is applied; the value change
    // that follows is the scroll.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            m_bUserAction = true;
    });
    connect(this, &QAbstractSlider::valueChanged, this, [this](int) {
        if (!m_bUserAction)
            return;
        m_bUserAction = false;
        emit Scroll();
    });
}

void TrackBar::SetValue(int value)
{
    // An action that changed no value, such as a key press at the end of the range, leaves the
    // flag set; without this reset the program's change would emit Scroll.
    m_bUserAction = false;
    setValue(value);
}

void TrackBar::SetMinimum(int value)
{
    m_bUserAction = false;
    setMinimum(value);
}

void TrackBar::SetMaximum(int value)
{
    m_bUserAction = false;
    setMaximum(value);
}

void TrackBar::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    m_bUserAction = false;
    emit MouseUp();
}

void TrackBar::keyReleaseEvent(QKeyEvent *event)
{
    QSlider::keyReleaseEvent(event);
    // A held key sends repeated releases; only the final one is reported.
    if (event->isAutoRepeat())
        return;
    m_bUserAction = false;
    emit KeyUp();
}
