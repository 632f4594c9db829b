/*
 * Covers the dialogs that show numbered messages, and the splash window. The first test opens real
 * message boxes, which block their caller, so the answer is scheduled before the box is opened.
 * The last test uses the recording dialogs, where an answer is queued and the question can be read
 * back afterwards.
 */
#include "MainWindowFixture.h"

#include "app/AppState.h"
#include "app/ModMSGBox.h"
#include "app/frmSplash.h"
#include "widgets/Twips.h"

#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

namespace
{

// Holds copies of what the box showed, because the box itself cannot be relied on once the call
// that opened it has returned.
struct SeenBox
{
    QRect geometry;
    QString text;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Presses `button` on the next message box once it is shown, noting where it stood.
void AnswerNextBox(SeenBox &seen, QMessageBox::StandardButton button)
{
    // Call this before opening the box: the timer fires inside the box's own event loop. The
    // lambda writes through a reference, so `seen` must live until then.
    QTimer::singleShot(50, [&seen, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.geometry = box->frameGeometry();
        seen.text = box->text();
        seen.buttons = int(box->standardButtons());
        seen.icon = box->icon();
        // Comes last, as the click closes the box and lets the blocked call return.
        box->button(button)->click();
    });
}

} // namespace

TEST_F(MainWindowTest, NumberedMessagesStandCentredOverTheMainWindow)
{
    Start();
    // Switches the recording dialogs off so that real boxes appear. The end of the test installs
    // them again for the tests that follow.
    InstallDialogs(nullptr);
    const struct
    {
        QPoint place;
        int flags;
        QMessageBox::StandardButton press;
        int answer;
        int buttons;
        QMessageBox::Icon icon;
    } cases[] = {
        {{0, 0},
         Dialogs::vbOKOnly,
         QMessageBox::Ok,
         Dialogs::vbOK,
         QMessageBox::Ok,
         QMessageBox::NoIcon},
        {{300, 200},
         Dialogs::vbOKCancel | Dialogs::vbCritical,
         QMessageBox::Cancel,
         Dialogs::vbCancel,
         QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Critical},
        {{150, 60},
         Dialogs::vbYesNoCancel | Dialogs::vbQuestion,
         QMessageBox::No,
         Dialogs::vbNo,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Question},
        {{40, 90},
         Dialogs::vbYesNo | Dialogs::vbExclamation,
         QMessageBox::Yes,
         Dialogs::vbYes,
         QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Warning},
        {{10, 10},
         Dialogs::vbOKOnly | Dialogs::vbInformation,
         QMessageBox::Ok,
         Dialogs::vbOK,
         QMessageBox::Ok,
         QMessageBox::Information},
    };
    for (const auto &c : cases)
    {
        // The window stands elsewhere in each case, so a box centred on the screen or left at a
        // fixed place would not match.
        form->move(c.place);
        SeenBox seen;
        AnswerNextBox(seen, c.press);
        EXPECT_EQ(CenteredMsgBox(QStringLiteral("text"), c.flags), c.answer);
        const QPoint centre = form->frameGeometry().center();
        // Allows a total offset of 4 pixels over both axes: 2 across and 2 down passes, 3 and 2
        // does not.
        EXPECT_LE((seen.geometry.center() - centre).manhattanLength(), 4)
            << seen.geometry.x() << "," << seen.geometry.y();
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.text, QStringLiteral("text"));
    }
    // ShowMessage takes the text from the message table.
    SeenBox seen;
    AnswerNextBox(seen, QMessageBox::Ok);
    ShowMessage(State(), 21, Dialogs::vbInformation);
    EXPECT_EQ(seen.text, QStringLiteral("RU message 21"));
    InstallDialogs(&TestDialogs());
}

TEST(Splash, ShowsNameAndVersionAndGoesAtAnyCharacterKey)
{
    // Created on the heap without a delete, because the splash disposes of itself; the QPointer
    // turns null when that happens.
    auto *splash = new frmSplash;
    QPointer<frmSplash> watch(splash);
    EXPECT_EQ(splash->size(), Twips::Rect(0, 0, 5970, 2475).size());
    EXPECT_EQ(splash->lblProductName->text(), QStringLiteral("Tavro Video Catalog"));
    EXPECT_EQ(splash->lblVersion->text(), VersionCaption());
    EXPECT_TRUE(VersionCaption().startsWith(QStringLiteral("V 1.")));
    EXPECT_TRUE(VersionCaption().endsWith(QStringLiteral(" beta")));
    EXPECT_EQ(splash->Label1->text(), QStringLiteral("Loading..."));
    EXPECT_TRUE(splash->windowFlags() & Qt::SplashScreen);
    // Has to be connected before Show, or the signal could be missed.
    QSignalSpy activated(splash, &frmSplash::Activated);
    splash->Show();
    EXPECT_TRUE(activated.wait(2000));
    // Leaves time for a second signal, which the count below would reveal.
    QTest::qWait(50);
    EXPECT_EQ(activated.size(), 1);
    // Arrow and Shift keys produce no character, so the splash must stay open.
    QTest::keyClick(splash, Qt::Key_Left);
    QTest::keyClick(splash, Qt::Key_Shift);
    EXPECT_TRUE(splash->isVisible());
    QTest::keyClick(splash, Qt::Key_Z);
    // A deferred delete waits for the event loop, so it is carried out by hand here before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST(MessageTable, ShowMessageUsesTheTableAndRecordsTheQuestion)
{
    AppState state;
    state.g_asMsg[6] = QStringLiteral("Save changes?");
    // The answer is queued first, since the recording dialogs reply at once without showing a box.
    TestDialogs().answers.push_back(Dialogs::vbNo);
    EXPECT_EQ(ShowMessage(state, 6, Dialogs::vbYesNo + Dialogs::vbQuestion), Dialogs::vbNo);
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    EXPECT_EQ(TestDialogs().asked[0].text, QStringLiteral("Save changes?"));
    // The flags arrive as one sum: 4 for vbYesNo plus 32 for vbQuestion.
    EXPECT_EQ(TestDialogs().asked[0].flags, 36);
}
