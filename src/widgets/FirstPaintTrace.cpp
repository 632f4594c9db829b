#include "widgets/FirstPaintTrace.h"

#include "platform/StartTrace.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace FirstPaintTrace
{

namespace
{

bool g_bStartOver = false;

class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *viewport, int rows) : QObject(viewport), m_rows(rows) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_bSeen)
        {
            m_bSeen = true;
            // The paint runs after this filter and the backing store is flushed
            // before control returns to the event loop: mark there.
            QTimer::singleShot(0, this, [this] {
                char what[64];
                std::snprintf(what, sizeof what, "list painted (%d rows)", m_rows);
                StartTrace::Mark(what);
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_rows;
    bool m_bSeen = false;
};

} // namespace

void WatchListPaint(QWidget *viewport, int rows)
{
    if (g_bStartOver || !viewport || !StartTrace::On())
        return;
    g_bStartOver = true;
    viewport->installEventFilter(new PaintWatch(viewport, rows));
}

void EndStartTrace()
{
    g_bStartOver = true;
}

} // namespace FirstPaintTrace
