#include "FilmsFixture.h"

#include "FakeDialogs.h"
#include "app/FrmLend.h"
#include "browser/FrmLoans.h"
#include "storage/CatalogFiles.h"
#include "storage/FilmStore.h"
#include "storage/Loans.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace
{

// "A" and "B" on disc 1, "C" on disc 2.
std::vector<TestFilm> DiscFilms()
{
    const auto film = [](const char *title, const char *disc) {
        TestFilm f;
        f.fields[FilmColumn::MovieName] = QString::fromUtf8(title);
        f.fields[FilmColumn::CDN] = QString::fromUtf8(disc);
        return f;
    };
    return {film("A", "1"), film("B", "1"), film("C", "2")};
}

// Answers the lend dialog, once it is shown, as `fill` does, then presses its OK.
void AnswerLendDialog(std::function<void(FrmLend &)> fill)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fill] {
        auto *dialog = qobject_cast<FrmLend *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        fill(*dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("ComLendOk"))->click();
    });
    timer->start(10);
}

// Keeps a picture of the window where TVK_SCREENSHOTS names a folder.
void KeepScreenshot(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TVK_SCREENSHOTS");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name));
}

void LendTo(FrmLend &dialog, const QString &name)
{
    dialog.CombBorrower->setEditText(name);
}

class LoanWindowTest : public FilmsPageTest
{
protected:
    void SetUp() override
    {
        FilmsPageTest::SetUp();
        SetLoanToday(QDate(2027, 1, 4));
        TestDialogs().clear();
    }
    void TearDown() override
    {
        FilmsPageTest::TearDown();
        SetLoanToday(QDate());
    }
    int RowOf(const QString &title) { return int(Titles().indexOf(title)); }
    QString User(const QString &title)
    {
        return Model().Row(RowOf(title)).Cell(FilmColumn::User + 1);
    }
    bool Coloured(const QString &title) { return Model().Row(RowOf(title)).hasForeColor; }
};

} // namespace

// A whole disc lent in one step; one film of it back asks whether the whole
// disc came back: No returns that film only, Yes the rest of the disc too.
TEST_F(LoanWindowTest, AWholeDiscIsLentAndAPartialReturnAsks)
{
    Start(DiscFilms());
    ClickRow(RowOf(QStringLiteral("B")));
    AnswerLendDialog([](FrmLend &d) {
        KeepScreenshot(d, QStringLiteral("lend-dialog.png"));
        EXPECT_TRUE(d.LblLendWhat->text().contains(QStringLiteral("1")));
        LendTo(d, QStringLiteral("Анна"));
    });
    page->Controls().mnuLendDisc->trigger();
    EXPECT_EQ(User(QStringLiteral("A")), QStringLiteral("Анна"));
    EXPECT_EQ(User(QStringLiteral("B")), QStringLiteral("Анна"));
    EXPECT_EQ(User(QStringLiteral("C")), QString());
    EXPECT_TRUE(Coloured(QStringLiteral("A")));
    EXPECT_TRUE(Coloured(QStringLiteral("B")));
    EXPECT_FALSE(Coloured(QStringLiteral("C")));

    struct Case
    {
        int answer;
        QStringList stillOut;
    };
    for (const Case &c : {Case{Dialogs::vbNo, {QStringLiteral("B")}}, Case{Dialogs::vbYes, {}}})
    {
        SCOPED_TRACE(c.answer);
        if (c.answer == Dialogs::vbYes)
        {
            ClickRow(RowOf(QStringLiteral("B")));
            page->Controls().mnuReturn->trigger();
            ClickRow(RowOf(QStringLiteral("A")));
            AnswerLendDialog([](FrmLend &d) { LendTo(d, QStringLiteral("Анна")); });
            page->Controls().mnuLendDisc->trigger();
        }
        TestDialogs().clear();
        TestDialogs().answers.push_back(c.answer);
        ClickRow(RowOf(QStringLiteral("A")));
        ASSERT_EQ(page->ChosenFilms(), QList<int64_t>{1});
        page->Controls().mnuReturn->trigger();
        ASSERT_EQ(TestDialogs().asked.size(), 1);
        EXPECT_TRUE(TestDialogs().asked[0].text.contains(QStringLiteral("1")));
        QStringList out;
        for (const QString &t : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            if (!User(t).isEmpty())
                out << t;
        EXPECT_EQ(out, c.stillOut);
        EXPECT_EQ(Coloured(QStringLiteral("B")), !c.stillOut.isEmpty());
    }
    // A film lent alone asks nothing when it comes back.
    ClickRow(RowOf(QStringLiteral("C")));
    AnswerLendDialog([](FrmLend &d) { LendTo(d, QStringLiteral("Борис")); });
    page->Controls().mnuLend->trigger();
    TestDialogs().clear();
    page->Controls().mnuReturn->trigger();
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
    EXPECT_EQ(User(QStringLiteral("C")), QString());
}

// The default period of the settings gives the lend its due date; none, no due date.
TEST_F(LoanWindowTest, TheDefaultPeriodGivesTheDueDate)
{
    Start(DiscFilms());
    for (const int days : {10, 0})
    {
        SCOPED_TRACE(days);
        State().g_lLoanDays = days;
        ClickRow(RowOf(QStringLiteral("C")));
        AnswerLendDialog([](FrmLend &d) { LendTo(d, QStringLiteral("Анна")); });
        page->Controls().mnuLend->trigger();
        std::optional<Loan> loan;
        ASSERT_TRUE(ReadOpenLoan(*State().m_dbCatalog, 3, loan));
        ASSERT_TRUE(loan);
        EXPECT_EQ(loan->due, days ? QDate(2027, 1, 14) : QDate());
        TestDialogs().clear();
        page->Controls().mnuReturn->trigger();
    }
}

// A lend refused by the catalogue (the film is out) says why and changes nothing.
TEST_F(LoanWindowTest, ARefusedLendSaysWhy)
{
    Start(DiscFilms());
    ClickRow(RowOf(QStringLiteral("C")));
    AnswerLendDialog([](FrmLend &d) { LendTo(d, QStringLiteral("Анна")); });
    page->Controls().mnuLend->trigger();
    ASSERT_EQ(User(QStringLiteral("C")), QStringLiteral("Анна"));
    // Another window on the same list lends it again: refused.
    TestDialogs().clear();
    AnswerLendDialog([](FrmLend &d) { LendTo(d, QStringLiteral("Борис")); });
    page->Controls().mnuLend->trigger();
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    // In the pack's words: the film and who has it, no engine English under it.
    const QString text = TestDialogs().asked[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Фильм уже выдан:\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"C\" \u2014 Анна"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("lent"))) << text.toStdString();
    EXPECT_EQ(User(QStringLiteral("C")), QStringLiteral("Анна"));
}

// A, B and C (keys 1-3): A lent to Анна until 2026-12-15 (overdue on
// 2027-01-04), C to Борис until 2027-02-01, B lent and back.
void WriteLoans(Database &db)
{
    LoanTerms late;
    late.borrower = QStringLiteral("Анна");
    late.lent = QDate(2026, 12, 1);
    late.due = QDate(2026, 12, 15);
    ASSERT_TRUE(LendFilms(db, {1}, late));
    LoanTerms later = late;
    later.borrower = QStringLiteral("Борис");
    later.due = QDate(2027, 2, 1);
    ASSERT_TRUE(LendFilms(db, {3}, later));
    ASSERT_TRUE(LendFilms(db, {2}, later));
    ASSERT_TRUE(ReturnFilms(db, {2}, QDate(2026, 12, 20)));
}

// The Loans window: what is out, by due date, overdue rows in red, the
// filters, and a return from the window.
TEST_F(LoanWindowTest, TheLoansWindowListsFiltersAndReturns)
{
    Start(DiscFilms());
    WriteLoans(*State().m_dbCatalog);
    // As any writer of films does, it tells the list.
    State().m_rsCatalog->Forget();
    for (int64_t key : {1, 2, 3})
        form->Notice().FilmChanged(key);
    ASSERT_TRUE(Coloured(QStringLiteral("A")));
    page->Controls().mnuLoans->trigger();
    FrmLoans *w = page->Loans();
    ASSERT_TRUE(w);
    QAbstractItemModelTester tester(w->Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < w->Model()->rowCount(); ++r)
            rows << w->Model()->index(r, 1).data().toString() + u' ' +
                        w->Model()->index(r, 2).data().toString();
        return rows;
    };
    EXPECT_EQ(shown(), (QStringList{"A Анна", "C Борис"})) << "out now, the one due first";
    KeepScreenshot(*w, QStringLiteral("loans-window.png"));
    EXPECT_EQ(w->Model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::red));
    EXPECT_FALSE(w->Model()->index(1, 0).data(Qt::ForegroundRole).isValid());
    struct Filter
    {
        int index;
        QStringList rows;
    };
    for (const Filter &f :
         {Filter{FrmLoans::kOverdue, {"A Анна"}}, Filter{FrmLoans::kReturned, {"B Борис"}},
          Filter{FrmLoans::kAll, {"A Анна", "C Борис", "B Борис"}}})
    {
        w->CombLoanFilter->setCurrentIndex(f.index);
        w->Fill();
        EXPECT_EQ(shown(), f.rows) << f.index;
    }
    // One borrower's history.
    w->CombLoanBorrower->setCurrentIndex(w->CombLoanBorrower->findText(QStringLiteral("Борис")));
    w->Fill();
    EXPECT_EQ(shown(), (QStringList{"C Борис", "B Борис"}));

    // Back from the window: the film's row loses its colour.
    w->CombLoanFilter->setCurrentIndex(FrmLoans::kOut);
    w->CombLoanBorrower->setCurrentIndex(0);
    w->Fill();
    w->LoanList->selectionModel()->select(w->Model()->index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->ComLoanReturn->click();
    EXPECT_EQ(shown(), (QStringList{"C Борис"}));
    EXPECT_FALSE(Coloured(QStringLiteral("A")));
    EXPECT_TRUE(Coloured(QStringLiteral("C")));

    // A lend from the list while the window is open: it shows the loan and the new name.
    ClickRow(RowOf(QStringLiteral("B")));
    AnswerLendDialog([](FrmLend &d) { LendTo(d, QStringLiteral("Вера")); });
    page->Controls().mnuLend->trigger();
    EXPECT_EQ(shown(), (QStringList{"C Борис", "B Вера"})) << "no due date: last";
    EXPECT_GE(w->CombLoanBorrower->findText(QStringLiteral("Вера")), 0);
}

// The detail pane shows the current film's loans after its annotation.
TEST_F(LoanWindowTest, TheDetailPaneShowsTheFilmsLoans)
{
    std::vector<TestFilm> films = DiscFilms();
    films[1].fields[FilmColumn::Annotation] = QStringLiteral("Про B.");
    Start(films);
    WriteLoans(*State().m_dbCatalog);
    // A click on the row shows them, as the user does it.
    ClickRow(RowOf(QStringLiteral("B")));
    EXPECT_EQ(page->Controls().TextVAnnot->toPlainText(),
              QStringLiteral("Про B.\n\nВыдачи:\n  Борис, 2026-12-01 - 2026-12-20"));
    ClickRow(RowOf(QStringLiteral("A")));
    EXPECT_EQ(page->Controls().TextVAnnot->toPlainText(),
              QStringLiteral("Выдачи:\n  Анна, 2026-12-01 - вернуть до 2026-12-15 (просрочен)"));
}

// At start one line tells how many films are overdue, with no dialog; none
// overdue, no line.
TEST_F(LoanWindowTest, TheStartLineCountsTheOverdueFilms)
{
    const QString path = ProgramFile(QStringLiteral("tvk.mdb"));
    ASSERT_TRUE(CreatePeopleFile(ProgramFile(QStringLiteral("people.mdb"))));
    for (const bool overdue : {true, false})
    {
        SCOPED_TRACE(overdue);
        form.reset();
        WriteCatalog(path, DiscFilms());
        {
            auto db = OpenedDatabase(path, false);
            WriteLoans(*db);
            if (!overdue)
            {
                ASSERT_TRUE(ReturnFilms(*db, {1}));
            }
        }
        TestDialogs().clear();
        form = std::make_unique<FrmMain>();
        auto owned = std::make_unique<FilmsPage>(*form);
        page = owned.get();
        form->RegisterPage(std::move(owned), {1});
        form->resize(1024, 768);
        form->show();
        form->Form_Load();
        EXPECT_EQ(page->Controls().LblOverdue->isVisible(), overdue);
        if (overdue)
            KeepScreenshot(*form, QStringLiteral("overdue-line.png"));
        EXPECT_EQ(page->Controls().LblOverdue->text(),
                  overdue ? QStringLiteral("Просрочено фильмов: 1") : QString());
        EXPECT_TRUE(TestDialogs().asked.isEmpty())
            << TestDialogs().asked.value(0).text.toStdString();
    }
}
