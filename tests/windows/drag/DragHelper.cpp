// Two ends of a drag through the window system, for the collector's test:
//   drag_helper collector OUT   shows the collector; writes its title box to OUT
//   drag_helper source TEXT     a window whose press-and-move drags TEXT
// Each prints where the pointer should go ("AT x y", global pixels) once shown.
#include "windows/FrmBin.h"

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>

namespace
{

class DragSource : public QLabel
{
public:
    explicit DragSource(const QString &text) : QLabel(text), m_text(text) {}

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || m_dragging)
            return;
        m_dragging = true;
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setText(m_text);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        m_dragging = false;
    }

private:
    QString m_text;
    bool m_dragging = false;
};

void Announce(const QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    std::printf("AT %d %d\n", at.x(), at.y());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString argument = QString::fromLocal8Bit(argv[2]);
    if (mode == QLatin1String("source"))
    {
        DragSource source(argument);
        source.setGeometry(20, 20, 240, 80);
        source.show();
        QTimer::singleShot(300, &source, [&source] { Announce(&source); });
        return app.exec();
    }
    if (mode != QLatin1String("collector"))
        return 2;
    QWidget mainWindow;
    mainWindow.setGeometry(20, 200, 300, 200);
    mainWindow.show();
    FrmBin *bin = FrmBin::Open(&mainWindow, QString(), {});
    QObject::connect(bin->TextMName, &QLineEdit::textChanged, [argument](const QString &text) {
        QFile out(argument);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(text.toUtf8());
    });
    QTimer::singleShot(300, bin, [bin] { Announce(bin->TextMName); });
    return app.exec();
}
