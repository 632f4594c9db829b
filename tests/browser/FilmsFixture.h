#pragma once

#include "PageCatalog.h"
#include "StatusValues.h"
#include "TestSupport.h"
#include "app/FrmMain.h"
#include "browser/CatalogRecord.h"
#include "browser/FilmListModel.h"
#include "browser/FilmListView.h"
#include "browser/FilmsPage.h"
#include "platform/Jpeg.h"
#include "platform/MainMod.h"
#include "platform/ProgramFolder.h"
#include "settings/INI.h"
#include "settings/Settings.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"
#include "widgets/PictureBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

// One film of a test catalogue: fields by number, pictures as solid colours.
struct TestFilm
{
    std::map<int, QVariant> fields;
    // Fields 19-22: a colour and a size; a null colour leaves the field empty.
    std::map<int, std::pair<QColor, QSize>> pictures;
};

// The films as the film store takes them, the pictures as JPEG.
inline std::vector<Film> StoredFilms(const std::vector<TestFilm> &films)
{
    std::vector<Film> stored(films.size());
    for (size_t i = 0; i < films.size(); ++i)
    {
        for (const auto &[field, value] : films[i].fields)
            stored[i].SetValue(field, value);
        for (const auto &[field, picture] : films[i].pictures)
            stored[i].SetValue(field, JpegOf(picture.first, picture.second));
    }
    return stored;
}

// Writes the films as a new catalogue at `path`, first film first (in the
// template's blank record).
inline void WriteCatalog(const QString &path, const std::vector<TestFilm> &films)
{
    BuildCatalog(path, StoredFilms(films), BlankRecord::Replaced);
    // The film store writes a text column as text; a case that needs bytes
    // there gets them through the cursor, which stores the value as given.
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordCursor> rs;
    for (size_t i = 0; i < films.size(); ++i)
        for (const auto &[field, value] : films[i].fields)
        {
            if (value.typeId() != QMetaType::QByteArray || Film().Picture(field))
                continue;
            if (!rs)
            {
                db = OpenedDatabase(path, false);
                ASSERT_TRUE(db);
                rs = OpenedRecordset(*db, QStringLiteral("Storage"));
                ASSERT_TRUE(rs);
            }
            rs->MoveFirst();
            rs->Move(int32_t(i));
            ASSERT_TRUE(rs->Edit());
            ASSERT_TRUE(rs->SetField(field, value)) << field;
            QString error;
            ASSERT_TRUE(KeepError(error, rs->Update())) << error.toStdString();
        }
}

// The Films page's controls driven as the user drives them.

// Clicks the header of 1-based list column `column`, scrolled into view; a
// column too narrow to hit is widened for the click and then given back its width.
inline void ClickColumnHeader(const FilmsControls &c, int column)
{
    QHeaderView *header = c.ListView->header();
    const int logical = column - 1;
    const int width = header->sectionSize(logical);
    constexpr int kHittable = 8;
    if (width < kHittable)
        header->resizeSection(logical, kHittable);
    QScrollBar *bar = c.ListView->horizontalScrollBar();
    const int scrolled = bar->value();
    bar->setValue(header->sectionPosition(logical));
    const int x = header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    bar->setValue(scrolled);
    if (width < kHittable)
        header->resizeSection(logical, width);
}

// A key let go in the list: the list takes its rows' selection as it stands.
inline void KeyUpInList(const FilmsControls &c)
{
    QTest::keyRelease(c.ListView, Qt::Key_Control);
}

// Waits for one tick of the running slideshow timer, at a short interval so
// the test does not wait the timer's own; its interval is given back after.
inline void TickTimer2(const FilmsControls &c)
{
    ASSERT_TRUE(c.Timer2->isActive());
    const int interval = c.Timer2->interval();
    QSignalSpy ticks(c.Timer2, &QTimer::timeout);
    c.Timer2->setInterval(1);
    ASSERT_TRUE(ticks.wait(2000));
    c.Timer2->setInterval(interval);
}

// Picks the entry carrying `data` from the field chooser's list, as a click in it would.
inline void PickFindField(const FilmsControls &c, int data)
{
    QComboBox *combo = c.CombFind;
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    view->setCurrentIndex(combo->model()->index(combo->findData(data), 0));
    QTest::keyClick(view, Qt::Key_Return);
}

// The real main window with the Films page on a catalogue of known films.
class FilmsPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_keptSeparator = DecimalSeparator();
        EXPECT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
    }
    void TearDown() override
    {
        form.reset();
        SetDecimalSeparator(m_keptSeparator);
    }

    // Starts the program on `films` (written as tvk.mdb in the program folder).
    FilmsPage &Start(const std::vector<TestFilm> &films, int lastItem = 0)
    {
        PlaceProgramCatalog(StoredFilms(films), BlankRecord::Replaced);
        // A failed write shows as the wrong film selected.
        (void)IniWrite(QStringLiteral("LIST"), QStringLiteral("LastItem"), QString::number(lastItem),
                       ProgramFile(QStringLiteral("global.ini")));
        form = std::make_unique<FrmMain>();
        auto owned = std::make_unique<FilmsPage>(*form);
        page = owned.get();
        form->RegisterPage(std::move(owned), {1});
        form->resize(1024, 768);
        form->show();
        form->Form_Load();
        return *page;
    }

    AppState &State() { return form->State(); }
    FilmListModel &Model() { return *page->m_model; }
    QStringList Column(int column)
    {
        QStringList cells;
        for (const FilmRow &row : Model().Rows())
            cells << row.Cell(column);
        return cells;
    }
    QStringList Titles() { return Column(1); }
    // The record number of the current row.
    int32_t CurrentRecNo() { return Model().Row(Model().Current()).recNo; }
    // Centre of a row's cell in the list's viewport.
    QPoint CellCentre(int row, int column)
    {
        return page->Controls().ListView->visualRect(Model().index(row, column)).center();
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(page->Controls().ListView->viewport(), Qt::LeftButton, modifiers,
                          CellCentre(row, 0));
    }
    // Colour of the middle pixel of what a box shows.
    static QColor Shown(const PictureBox *box)
    {
        const QImage image = box->Image();
        if (image.isNull())
            return QColor();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    static bool Near(const QColor &a, const QColor &b)
    {
        return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) < 12 &&
               std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
    }

    std::unique_ptr<FrmMain> form;
    FilmsPage *page = nullptr;
    QString m_keptSeparator;
};

// Films named "T0".."Tn-1" with the given field set on each.
inline std::vector<TestFilm> NamedFilms(int count)
{
    std::vector<TestFilm> films;
    for (int i = 0; i < count; ++i)
        films.push_back({{{0, QStringLiteral("T%1").arg(i)}}, {}});
    return films;
}
