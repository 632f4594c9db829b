/*
 * Shows a small centred window and reports once, through Activated, that loading may begin. Both
 * Show and a window activation queue Form_Activate with a zero timer, and a flag lets only the
 * first of them through. The labels are created before Form_Load fills them in, and the picture is
 * drawn behind them in paintEvent.
 */
#include "app/frmSplash.h"

#include "Version.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

QString VersionCaption()
{
    return QStringLiteral("V %1.%2.%3 beta")
        .arg(TVK_VERSION_MAJOR)
        .arg(TVK_VERSION_MINOR)
        .arg(TVK_VERSION_REVISION);
}

frmSplash::frmSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(Twips::ToPixelsX(kWidth), Twips::ToPixelsY(kHeight));
    m_picture.load(QStringLiteral(":/res/splash.png"));
    auto makeLabel = [this](const char *name, const QRect &place, int points, bool bold) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(place);
        QFont font = label->font();
        font.setPointSize(points);
        font.setBold(bold);
        label->setFont(font);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
        return label;
    };
    lblProductName = makeLabel("lblProductName", Twips::Rect(1800, 360, 4000, 600), 18, true);
    lblVersion = makeLabel("lblVersion", Twips::Rect(1800, 1020, 4000, 360), 10, false);
    Label1 = makeLabel("Label1", Twips::Rect(1800, 1920, 4000, 300), 9, false);
    Form_Load();
}

void frmSplash::Form_Load()
{
    lblVersion->setText(VersionCaption());
    lblProductName->setText(QStringLiteral("Tavro Video Catalog"));
    Label1->setText(QStringLiteral("Loading..."));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
    {
        // The screen's left and top are added because a primary screen need not start at 0,0. A
        // 398 pixel wide window on a 1920 pixel wide screen starts 761 pixels from its left edge.
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
}

void frmSplash::Show()
{
    show();
    raise();
    activateWindow();
    // Not every window system activates a splash; load the main window anyway.
    QTimer::singleShot(0, this, &frmSplash::Form_Activate);
}

// The base class handles the event first. The zero timer then lets this handler return before the
// long work behind Activated starts.
bool frmSplash::event(QEvent *e)
{
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &frmSplash::Form_Activate);
    return result;
}

void frmSplash::Form_Activate()
{
    if (m_bActivated)
        return;
    // Set before processEvents, which can run the other queued Form_Activate; with the flag still
    // false, Activated would be emitted twice.
    m_bActivated = true;
    // Lets waiting paint events through, so the splash can be drawn before the receivers of
    // Activated keep the thread busy.
    QApplication::processEvents();
    emit Activated();
}

void frmSplash::keyPressEvent(QKeyEvent *e)
{
    // Shift, arrows and function keys carry no printable text and go on to the base class.
    if (!e->text().isEmpty() && e->text().at(0).isPrint())
    {
        close();
        // Deletion waits for the event loop because this object's own handler is still running.
        // Plain pointers to the splash are invalid afterwards.
        deleteLater();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawPixmap(rect(), m_picture);
    else
        painter.fillRect(rect(), QColor(40, 48, 72));
}
