#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// How a person stops a long run from its progress dialog.
enum class Stop
{
    CancelButton,
    EscapeKey,
    CloseButton, // the dialog's close button in its title bar: a close event
};

// Stops the run started by `start` once `ready` holds: the progress dialog
// runs the window's events at every step, so a zero timer looks at each step
// there, waits for the dialog (titled `title`, modal to `window`) to show
// after its short delay and stops it as a person would. False when it never
// stopped it.
inline bool StopProgressWhen(QWidget &window, const std::function<bool()> &ready, Stop stop,
                             const QString &title, const std::function<void()> &start)
{
    bool stopped = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QPointer<QProgressDialog> dialog = window.findChild<QProgressDialog *>();
        if (!dialog || !ready())
            return;
        timer.stop();
        // The dialog shows itself after its short delay, however fast the first
        // steps came; only then can it be pressed.
        if (!QTest::qWaitFor([&dialog] { return !dialog || dialog->isVisible(); }, 2000) || !dialog)
        {
            ADD_FAILURE() << "the progress dialog did not show within its delay";
            return;
        }
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->windowTitle(), title);
        stopped = true;
        switch (stop)
        {
        case Stop::CancelButton: {
            QPushButton *cancel = dialog->findChild<QPushButton *>();
            ASSERT_NE(cancel, nullptr);
            ASSERT_TRUE(cancel->isVisible());
            EXPECT_FALSE(cancel->text().isEmpty());
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        }
        case Stop::EscapeKey: {
            QWidget *focus = dialog->focusWidget();
            QTest::keyClick(focus ? focus : dialog.data(), Qt::Key_Escape);
            break;
        }
        case Stop::CloseButton:
            dialog->close();
            break;
        }
    });
    timer.start();
    start();
    timer.stop();
    return stopped;
}
