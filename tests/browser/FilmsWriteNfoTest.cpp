// "Write NFO" on the Films list menu: the selected films' files, a summary
// in the pack in use.
#include "FilmsFixture.h"

#include "FakeDialogs.h"
#include "StopProgress.h"
#include "intake/NfoFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// The index in files is also the number in the title, so "Фильм 2" has the third path. Each film
// carries two pictures, so the tests can look for picture files beside any written NFO.
std::vector<TestFilm> NfoFilms(const QStringList &files)
{
    std::vector<TestFilm> films;
    for (int i = 0; i < files.size(); ++i)
    {
        TestFilm f;
        f.fields[0] = QStringLiteral("Фильм %1").arg(i);
        f.fields[2] = QStringLiteral("драма");
        f.fields[15] = files[i];
        f.pictures[19] = {QColor(Qt::red), QSize(64, 48)};
        f.pictures[22] = {QColor(Qt::blue), QSize(48, 64)};
        films.push_back(f);
    }
    return films;
}

// QFile::copy does not overwrite, so a name can be used once per test folder. The check is an
// EXPECT because a function that returns a value cannot contain a gtest ASSERT.
QString CopyFilm(const QString &name)
{
    const QString target = TestPath(QStringLiteral("films/") + name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    EXPECT_TRUE(QFile::copy(QStringLiteral(TVK_AVI_DIR "/mpeg4_mp3.avi"), target));
    return target;
}
} // namespace

TEST_F(FilmsPageTest, WriteNfoWritesTheSelectedFilmsOnly)
{
    const QString a = CopyFilm(QStringLiteral("a.avi"));
    const QString b = CopyFilm(QStringLiteral("b.avi"));
    const QString c = CopyFilm(QStringLiteral("c.avi"));
    // Never copied, so this film is in the catalogue without a file and is counted as skipped.
    const QString gone = TestPath(QStringLiteral("films/gone.avi"));
    Start(NfoFilms({a, b, c, gone}));
    TestDialogs().clear();
    EXPECT_EQ(page->Controls().mnuWriteNfo->text(), QStringLiteral("Записать NFO"));
    // Selects by title and not by row number, so the list order does not matter: a, b and gone are
    // selected, c is not.
    for (int i = 0; i < Model().Count(); ++i)
        Model().SetSelected(i, Model().Row(i).Cell(1) != QStringLiteral("Фильм 2"));
    page->Controls().mnuWriteNfo->trigger();
    EXPECT_TRUE(QFileInfo(Nfo::PathFor(a)).isFile());
    EXPECT_TRUE(QFileInfo(Nfo::PathFor(b)).isFile());
    EXPECT_FALSE(QFileInfo::exists(Nfo::PathFor(c)));
    EXPECT_TRUE(QFileInfo(Nfo::PosterPathFor(a)).isFile());
    EXPECT_TRUE(QFileInfo(Nfo::FanartPathFor(b)).isFile());
    const QStringList shown = TestDialogs().messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(
        QStringLiteral("Файлов NFO записано: 2, без изменений: 0, пропущено: 1, не записано: 0")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(gone + QStringLiteral(": the video file is not reachable")));

    // Again, in the other pack: nothing changed, so nothing is written.
    TestDialogs().clear();
    // The pack's file name is set before ComLangOk, which applies it to the menu text and the
    // summary. The selection still holds, so two NFO files count as unchanged and the unreachable
    // film is skipped again.
    State().g_sLangFile = ProgramFile(QStringLiteral("eng.lng"));
    form->ComLangOk();
    EXPECT_EQ(page->Controls().mnuWriteNfo->text(), QStringLiteral("Write NFO"));
    page->Controls().mnuWriteNfo->trigger();
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    EXPECT_TRUE(TestDialogs().messages()[0].startsWith(
        QStringLiteral("NFO files written: 0, unchanged: 2, skipped: 1, failed: 0")))
        << TestDialogs().messages()[0].toStdString();
}

TEST_F(FilmsPageTest, WriteNfoStopsWhenAskedAndSaysWhatItWrote)
{
    constexpr int kFilms = 200;
    QStringList files;
    // The copies share one file name, so each gets its own folder, from 0/f.avi to 199/f.avi.
    for (int i = 0; i < kFilms; ++i)
        files << CopyFilm(QStringLiteral("%1/f.avi").arg(i));
    Start(NfoFilms(files));
    TestDialogs().clear();
    for (int i = 0; i < Model().Count(); ++i)
        Model().SetSelected(i, true);
    // Counts the NFO files on disc, which serves both as the stop condition and as the number
    // expected in the message.
    const auto written = [&] {
        int n = 0;
        for (const QString &f : files)
            n += QFileInfo::exists(Nfo::PathFor(f)) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(StopProgressWhen(
        *form, [&] { return written() >= 40; }, Stop::CancelButton, QStringLiteral("Записать NFO"),
        [this] { page->Controls().mnuWriteNfo->trigger(); }));
    // The cancel may take effect after more than 40 films, so the count is taken again once the
    // run has ended, and the message must give that number.
    const int onDisc = written();
    EXPECT_LT(onDisc, kFilms) << "every film was written before the stop";
    EXPECT_EQ(form->findChild<QProgressDialog *>(), nullptr);
    const QStringList shown = TestDialogs().messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(
        QStringLiteral("Запись остановлена.\nФайлов NFO записано: %1,").arg(onDisc)))
        << shown[0].toStdString();
}
