/*
 * Tests the collector window alone, over a plain widget, with a callback that records what it
 * pastes. Drops and typing are made from hand-built events sent straight to the boxes. Much
 * depends on m_bTyping: while it is true a box keeps its text as entered, and a drop sets it back
 * to false and tidies the box, turning line breaks into ", " and removing trailing punctuation and
 * blanks. FrmBin::Open returns the window already open for the same parent, so a test that needs a
 * new one must close the old one and let its deferred deletion run.
 */
#include "PackWriter.h"
#include "TestSupport.h"

#include "app/FrmMain.h"
#include "widgets/Twips.h"
#include "windows/FrmBin.h"

#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace
{

// The collector over a bare main window; what it pastes is recorded.
class CollectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<QWidget>();
        main->resize(400, 300);
        main->show();
        // The callback holds `this`, so the window must not outlive the fixture; TearDown sees to
        // that.
        bin = FrmBin::Open(main.get(), QString(),
                           [this](const CollectorTexts &texts) { pasted.push_back(texts); });
    }
    // Deletes the collector too, as it is a child of the main window. `bin` dangles afterwards.
    void TearDown() override { main.reset(); }

    // Drops `data` on `target` the way the window system delivers a drop.
    static void Drop(QWidget *target, QMimeData *data)
    {
        // Both events use the middle of the target, and the drag enter comes first because a
        // widget has to accept it before the window system would deliver a drop.
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // The events merely borrow the data, so it is freed here; callers pass a new object for
        // each drop.
        delete data;
    }
    static QMimeData *Text(const QString &text)
    {
        auto *data = new QMimeData;
        data->setText(text);
        return data;
    }
    static QMimeData *NoText()
    {
        auto *data = new QMimeData;
        // Carries an image type alone, so the box finds no plain text in it.
        data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
        return data;
    }
    // A QPlainTextEdit receives drops on its viewport, not on its outer frame.
    QWidget *Annotation() { return bin->TextAnnotation->viewport(); }
    // Types `text` key by key (QTest's key helpers know Latin letters only).
    static void Type(QWidget *box, const QString &text)
    {
        for (QChar c : text)
        {
            // The box inserts the event's text, so the key code does not matter and Cyrillic
            // letters work.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &release);
        }
    }

    std::unique_ptr<QWidget> main;
    FrmBin *bin = nullptr;
    std::vector<CollectorTexts> pasted;
};

TEST_F(CollectorTest, DropsOnOneLineBoxesAppendAndTidy)
{
    // The separator is added just where it is needed: dropping "Драма" and then "Комедия" gives
    // "Драма, Комедия", while "Иванов,\r\nПетров" already has its comma and does not get a second
    // one.
    struct Case
    {
        const char *name;
        const char *box;
        QString before;
        std::vector<std::optional<QString>> drops; // nullopt: data without plain text
        QString after;
    } cases[] = {
        {"two genres", "TextGenre", "", {"Драма", "Комедия"}, "Драма, Комедия"},
        {"two lines", "TextCountry", "", {"Россия\r\nСША"}, "Россия, США"},
        {"line break after a comma", "TextRole", "", {"Иванов,\r\nПетров"}, "Иванов, Петров"},
        {"trailing punctuation and blanks", "TextAuthor", "", {"  Тарковский.;\r\n"}, "Тарковский"},
        {"data without text", "TextYear", "", {std::nullopt}, ""},
        {"no text, box still tidied", "TextMName", "Сталкер, ", {std::nullopt}, "Сталкер"},
        {"onto typed text", "TextMName", "Солярис", {"1972"}, "Солярис, 1972"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        auto *box = bin->findChild<QLineEdit *>(QLatin1String(c.box));
        ASSERT_TRUE(box);
        bin->m_bTyping = true; // the text before is as the user typed it
        box->setText(c.before);
        // The drops of a case go into the same box one after another, so later ones meet the text
        // left by earlier ones.
        for (const auto &drop : c.drops)
            Drop(box, drop ? Text(*drop) : NoText());
        EXPECT_EQ(box->text(), c.after);
        // Even a drop without text ends the typing state, and that is why "Сталкер, " is tidied to
        // "Сталкер" though nothing was added.
        EXPECT_FALSE(bin->m_bTyping);
        // All cases share one window, so the boxes are emptied for the next one.
        bin->ComClearBin_Click();
    }
}

TEST_F(CollectorTest, AnnotationDropsAreSeparatedByOneEmptyLine)
{
    Drop(Annotation(), Text(QStringLiteral("Первый абзац.")));
    // A drop without text adds nothing, not even another empty line between the two paragraphs.
    Drop(Annotation(), NoText());
    Drop(Annotation(), Text(QStringLiteral("Второй, ")));
    // Not tidied: the trailing ", " stays.
    EXPECT_EQ(bin->TextAnnotation->toPlainText(), QStringLiteral("Первый абзац.\n\nВторой, "));
}

TEST_F(CollectorTest, TypingAfterAClickIsLeftAloneUntilTheNextDrop)
{
    // The click is what sets m_bTyping; without it the trailing ", " typed next would be removed
    // at once.
    QTest::mouseClick(bin->TextGenre, Qt::LeftButton);
    EXPECT_TRUE(bin->m_bTyping);
    Type(bin->TextGenre, QStringLiteral("Драма, "));
    EXPECT_EQ(bin->TextGenre->text(), QStringLiteral("Драма, "));
    Drop(bin->TextGenre, Text(QStringLiteral("Мелодрама")));
    // The typed text already ends in a separator, so the drop does not add another.
    EXPECT_EQ(bin->TextGenre->text(), QStringLiteral("Драма, Мелодрама"));

    // Reached with Tab after the drop: a blank typed at the end vanishes at once.
    bin->TextCountry->setFocus();
    // setFocus is no click, so m_bTyping is still false from the drop and the box is tidied as its
    // text changes.
    Type(bin->TextCountry, QStringLiteral("США "));
    EXPECT_EQ(bin->TextCountry->text(), QStringLiteral("США"));
}

TEST_F(CollectorTest, LimitsHoldForTypingOnly)
{
    struct Case
    {
        const char *box;
        int limit;
    } cases[] = {{"TextMName", 255},
                 {"TextGenre", 100},
                 {"TextCountry", 50},
                 {"TextYear", 20},
                 {"TextAuthor", 100}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.box);
        auto *box = bin->findChild<QLineEdit *>(QLatin1String(c.box));
        // Starts the typing state, so that the typed text is not tidied.
        QTest::mouseClick(box, Qt::LeftButton);
        // Five more than allowed, so the limit is really reached: 260 keys leave 255 characters in
        // the title.
        QTest::keyClicks(box, QString(c.limit + 5, QLatin1Char('x')));
        EXPECT_EQ(box->text().size(), c.limit);
        // A drop may bring more; the user can still shorten it.
        Drop(box, Text(QString(c.limit, QLatin1Char('y'))));
        // The old text, the two characters of ", " and the dropped text: for the title 255 + 2 +
        // 255 = 512.
        EXPECT_EQ(box->text().size(), 2 * c.limit + 2);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Exactly one character goes. A limit applied to every change would cut the text back to
        // 255 here.
        EXPECT_EQ(box->text().size(), 2 * c.limit + 1);
    }
    QTest::mouseClick(bin->TextRole, Qt::LeftButton);
    // The role box is not in the table: 400 typed characters all stay.
    QTest::keyClicks(bin->TextRole, QString(400, QLatin1Char('r')));
    EXPECT_EQ(bin->TextRole->text().size(), 400);
}

TEST_F(CollectorTest, PasteHandsOverTidiedTextsAndRestoresTheMainWindow)
{
    // Lets the untidied texts stand until the paste, which then has to tidy them itself.
    bin->m_bTyping = true;
    bin->TextMName->setText(QStringLiteral("Зеркало, "));
    bin->TextRole->setText(QStringLiteral("Терехова\r\nЯнковский."));
    bin->TextAnnotation->setPlainText(QStringLiteral("Описание, "));
    // Gives the paste a minimised window to restore.
    main->showMinimized();
    bin->ComPastFromBin->click();
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].title, QStringLiteral("Зеркало"));
    EXPECT_EQ(pasted[0].role, QStringLiteral("Терехова, Янковский"));
    // The annotation is handed over as it is, with its trailing ", ".
    EXPECT_EQ(pasted[0].annotation, QStringLiteral("Описание, "));
    EXPECT_TRUE(pasted[0].genre.isEmpty() && pasted[0].country.isEmpty() &&
                pasted[0].year.isEmpty() && pasted[0].author.isEmpty());
    // The boxes show the tidied texts and stay filled; the collector stays open.
    EXPECT_EQ(bin->TextMName->text(), QStringLiteral("Зеркало"));
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(bin->isVisible());

    // A maximised main window also goes back to its normal size on a paste.
    main->showMaximized();
    bin->ComPastFromBin_Click();
    EXPECT_FALSE(main->isMaximized());

    bin->ComClearBin->click();
    for (QLineEdit *box : bin->findChildren<QLineEdit *>())
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    // Checked apart, because the annotation is not a QLineEdit and the loop above does not reach
    // it.
    EXPECT_TRUE(bin->TextAnnotation->toPlainText().isEmpty());
}

TEST_F(CollectorTest, WindowFlagsPlaceAndClose)
{
    const Qt::WindowFlags flags = bin->windowFlags();
    EXPECT_EQ(bin->windowType(), Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // A tool window owned by the main window has no task bar entry of its own.
    EXPECT_EQ(bin->parentWidget(), main.get());
    EXPECT_EQ(bin->windowTitle(), QStringLiteral("TVK Drag-and-Drop"));
    // Equal limits make the window's size fixed. At 15 twips a pixel, the size checked next is 199
    // x 243 pixels.
    EXPECT_EQ(bin->minimumSize(), bin->maximumSize());
    EXPECT_EQ(bin->size(), QSize(Twips::ToPixelsX(2985), Twips::ToPixelsY(3645)));
    EXPECT_EQ(bin->objectName(), QStringLiteral("FrmBin"));

    const QRect screen = main->screen()->geometry();
    const QRect frame = bin->frameGeometry();
    // QRect::right() is the last column inside the rectangle, 1919 on a screen 1920 wide starting
    // at 0, so 1 is added to get the edge. The frame ends 400 twips before it and is centred
    // vertically.
    EXPECT_EQ(frame.left(), screen.right() + 1 - frame.width() - Twips::ToPixelsX(400));
    EXPECT_EQ(frame.top(), screen.top() + (screen.height() - frame.height()) / 2);

    // Opening again shows the same window with its texts.
    bin->TextYear->setText(QStringLiteral("1979"));
    EXPECT_EQ(FrmBin::Open(main.get(), QString(), {}), bin);

    // Closing restores the main window and forgets the texts.
    main->showMinimized();
    // Becomes null when the window is destroyed, which a plain pointer could not show.
    QPointer<FrmBin> closing = bin;
    bin->close();
    EXPECT_FALSE(main->isMinimized());
    // Closing leaves the deletion to a posted event; it is sent here by hand because no event loop
    // is running to deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    // With the old window gone, Open has to make a new one, and its boxes are empty.
    FrmBin *again = FrmBin::Open(main.get(), QString(), {});
    EXPECT_TRUE(again->TextYear->text().isEmpty());
}

TEST_F(CollectorTest, DraggedByItsBackground)
{
    const QPoint before = bin->pos();
    const QPoint from(Twips::ToPixelsX(30), Twips::ToPixelsY(3600)); // below the buttons
    // The point must not lie on a child, or the drag would not be one by the background. At 15
    // twips a pixel it is (2, 240), just above the lower edge of the 243 pixel window.
    ASSERT_EQ(bin->childAt(from), nullptr);
    QTest::mousePress(bin, Qt::LeftButton, Qt::NoModifier, from);
    // Built by hand so that it carries the left button as held. Its global position is worked out
    // while the window is still in its old place, which makes the expected shift exactly (-30,
    // 20).
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(-30, 20)),
                     QPointF(bin->mapToGlobal(from + QPoint(-30, 20))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bin, &move);
    QTest::mouseRelease(bin, Qt::LeftButton, Qt::NoModifier, from + QPoint(-30, 20));
    EXPECT_EQ(bin->pos(), before + QPoint(-30, 20));
}

TEST_F(CollectorTest, CaptionsAndToolTipsComeFromThePack)
{
    // The keys are a control's name and a property. LGenre.Caption and ComClearBin.ToolTip have no
    // line, which the last two checks rely on.
    const QString pack = WritePackFile(TestPath(QStringLiteral("test.lng")),
                                       QStringLiteral("LMName.Caption=Title\r\n"
                                                      "LAnnot.Caption=Annotation\r\n"
                                                      "ComPastFromBin.Caption=Paste\r\n"
                                                      "ComPastFromBin.ToolTip=Into the editor\r\n"
                                                      "ComClearBin.Caption=Очистить всё\r\n"));
    // The window from SetUp must be gone first, or Open would return it and not build one from
    // this pack.
    bin->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bin = FrmBin::Open(main.get(), pack, {});
    EXPECT_EQ(bin->LMName->text(), QStringLiteral("Title"));
    EXPECT_EQ(bin->LAnnot->text(), QStringLiteral("Annotation"));
    EXPECT_EQ(bin->ComPastFromBin->text(), QStringLiteral("Paste"));
    EXPECT_EQ(bin->ComPastFromBin->toolTip(), QStringLiteral("Into the editor"));
    EXPECT_EQ(bin->ComClearBin->text(), QStringLiteral("Очистить всё"));
    // Keys the pack lacks leave the texts empty.
    EXPECT_TRUE(bin->LGenre->text().isEmpty());
    EXPECT_TRUE(bin->ComClearBin->toolTip().isEmpty());
}

} // namespace
