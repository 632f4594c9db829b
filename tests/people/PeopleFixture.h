#pragma once

#include "PageCatalog.h"
#include "StatusValues.h"
#include "TestSupport.h"
#include "app/FrmMain.h"
#include "app/TextMenu.h"
#include "browser/FilmListModel.h"
#include "browser/FilmsPage.h"
#include "cover/CoverPage.h"
#include "editor/EditorPage.h"
#include "people/ActerList.h"
#include "people/PeoplePage.h"
#include "platform/Jpeg.h"
#include "platform/ProgramFolder.h"
#include "settings/Settings.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"
#include "widgets/PictureBox.h"
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Types `text` into `w` as key presses (QTest's own typing knows ASCII only).
inline void TypeText(QWidget *w, const QString &text)
{
    // The character travels as the text of the event, with no key code. sendEvent delivers
    // straight to the widget, so it works without keyboard focus and has taken effect when the
    // call returns.
    for (const QChar c : text)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// One card of a test people file; a valid colour gives it a photo of that size.
struct TestActer
{
    QString name;
    QString bio;
    // A default QColor is invalid; then no photo is written and size is not read.
    QColor colour;
    QSize size;
};

// One film of a test catalogue: title, director, cast.
struct TestMovie
{
    QString title;
    QString director;
    QString cast;
};

inline void WritePeople(const QString &path, const std::vector<TestActer> &people)
{
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, path));
    auto db = OpenedDatabase(path, false);
    ASSERT_TRUE(db);
    auto rs = OpenedRecordset(*db, QStringLiteral("Acter"));
    ASSERT_TRUE(rs);
    // The template's blank card becomes the first one.
    for (size_t i = 0; i < people.size(); ++i)
    {
        const TestActer &acter = people[i];
        if (i == 0)
        {
            rs->MoveFirst();
            ASSERT_TRUE(rs->Edit());
        }
        else
            ASSERT_TRUE(rs->AddNew());
        rs->SetField(0, acter.name);
        rs->SetField(1, acter.bio);
        if (acter.colour.isValid())
            rs->SetField(2, JpegOf(acter.colour, acter.size));
        QString error;
        ASSERT_TRUE(KeepError(error, rs->Update())) << error.toStdString();
    }
    rs->Close();
    db->Close();
}

// The first film takes the template's blank record.
inline std::vector<Film> MovieFilms(const std::vector<TestMovie> &films)
{
    std::vector<Film> stored(films.size());
    for (size_t i = 0; i < films.size(); ++i)
    {
        stored[i].MovieName = films[i].title;
        stored[i].Regisser = films[i].director;
        stored[i].Role = films[i].cast;
    }
    return stored;
}

inline FilmColumnSet MovieColumns()
{
    return FilmColumns({FilmColumn::MovieName, FilmColumn::Regisser, FilmColumn::Role});
}

inline void WriteMovies(const QString &path, const std::vector<TestMovie> &films)
{
    BuildCatalog(path, MovieFilms(films), BlankRecord::Replaced, MovieColumns());
}

// The people used by most tests; list order (by name, case ignored):
// Smith Jr. 2nd, Иван Петров, Иванов Иван, Петров / Petrov, Петров/Petrov, Сидоров.
inline std::vector<TestActer> KnownPeople()
{
    // Record order differs from list order on purpose. The number in each bio is the record
    // position, so "bio 3" for "Иван Петров" means third in the file, though it is row 1 in the
    // list. The photo sizes give one larger than the photo box, two small ones and three cards
    // without any.
    return {
        {QString::fromUtf8("Иванов Иван"), QStringLiteral("bio 1"), QColor(200, 0, 0), QSize(800, 600)},
        {QString::fromUtf8("Петров / Petrov"), QStringLiteral("bio 2"), QColor(), QSize()},
        {QString::fromUtf8("Иван Петров"), QStringLiteral("bio 3"), QColor(0, 200, 0), QSize(40, 30)},
        {QStringLiteral("Smith Jr. 2nd"), QStringLiteral("bio 4"), QColor(), QSize()},
        {QString::fromUtf8("Петров/Petrov"), QStringLiteral("bio 5"), QColor(), QSize()},
        {QString::fromUtf8("Сидоров"), QStringLiteral("bio 6"), QColor(0, 0, 200), QSize(100, 80)},
    };
}

// The real main window with the Films and People pages, started by its own
// start sequence on people.mdb and tvk.mdb in the program folder.
class PeopleTest : public testing::Test
{
protected:
    void TearDown() override { form.reset(); }

    void Start(const std::vector<TestActer> &people, const std::vector<TestMovie> &films = {})
    {
        PlaceProgramCatalog(
            MovieFilms(films.empty() ? std::vector<TestMovie>{{QStringLiteral("Film"), {}, {}}}
                                     : films),
            BlankRecord::Replaced, MovieColumns());
        WritePeople(ProgramFile(QStringLiteral("people.mdb")), people);
        Launch();
    }

    // The window alone, on whatever the program folder holds.
    void Launch()
    {
        form = std::make_unique<FrmMain>();
        films = static_cast<FilmsPage *>(form->RegisterPage(std::make_unique<FilmsPage>(*form), {1}));
        page = static_cast<PeoplePage *>(form->RegisterPage(std::make_unique<PeoplePage>(*form), {5}));
        if (wholeWindow)
        {
            form->RegisterPage(std::make_unique<EditorPage>(*form), {2, 3});
            form->RegisterPage(std::make_unique<CoverPage>(*form), {4});
        }
        form->resize(1024, 768);
        form->show();
        form->Form_Load();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        TestDialogs().clear();
    }

    // Launch makes every page, as the program does, not only Films and People.
    bool wholeWindow = false;

    AppState &State() { return form->State(); }
    RecordCursor &Rs() { return *form->State().m_rsPeople; }
    void Go(int number) { form->ShowPage(static_cast<PageId>(number)); }
    QString Msg(int number) const { return form->State().g_asMsg[size_t(number)]; }
    QStringList Messages() const { return TestDialogs().messages(); }

    QStringList ListNames()
    {
        QStringList names;
        for (int row = 0; row < page->m_model->Count(); ++row)
            names << page->m_model->Entry(row).name;
        return names;
    }
    int Row(const QString &name) { return ListNames().indexOf(name); }
    QString SelectedName()
    {
        const int row = page->SelectedRow();
        return row < 0 ? QStringLiteral("<none>") : page->m_model->Entry(row).name;
    }
    // Clicks the entry with the mouse.
    void Click(int row)
    {
        const QModelIndex index = page->m_model->index(row, 0);
        page->Controls().LVActer->scrollTo(index);
        QTest::mouseClick(page->Controls().LVActer->viewport(), Qt::LeftButton, {},
                          page->Controls().LVActer->visualRect(index).center());
    }
    void Click(const QString &name) { Click(Row(name)); }
    QStringList Words()
    {
        QStringList words;
        for (int i = 0; i < page->Controls().ListBActHid->count(); ++i)
            words << page->Controls().ListBActHid->item(i)->text();
        return words;
    }
    // Every card's name in key order, as the file holds them.
    QStringList StoredNames()
    {
        auto db = OpenedDatabase(ProgramFile(QStringLiteral("people.mdb")), true);
        auto rs = OpenedRecordset(*db, QStringLiteral("Acter"));
        QStringList names;
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
            names << rs->Field(0).toString();
        return names;
    }
    static uint32_t Colour(const QWidget *w)
    {
        const QVariant v = w->property("BackColor");
        return v.isValid() ? v.toUInt() : 0xFFFFFFFFu; // the system's face colour
    }

    // Owns the window, and through it the two pages below; those pointers are dead once form is
    // reset, until Launch sets them again.
    std::unique_ptr<FrmMain> form;
    FilmsPage *films = nullptr;
    PeoplePage *page = nullptr;
};
