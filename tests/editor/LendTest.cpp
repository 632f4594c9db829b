/*
 * Tests lending from the editor: the first click on the lend button saves the pending edit, asks
 * for a borrower and records a loan, and the second click ends it. The dialog holds up the click
 * until it is answered, so its answer is arranged beforehand on a timer. The outcome is checked
 * both on the page and in the database.
 */
#include "EditorFixture.h"

#include "app/FrmLend.h"
#include "storage/FilmStore.h"
#include "storage/Loans.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// Answers the lend dialog, once it is shown, with `borrower`.
void AnswerLendDialog(const QString &borrower)
{
    // The timer has no parent and frees itself after answering. Until then it looks every 10 ms,
    // from within the dialog's own event loop.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, borrower] {
        auto *dialog = qobject_cast<FrmLend *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped first, so it cannot fire again during the click. deleteLater waits for the event
        // loop, so the captured borrower is still valid below.
        timer->stop();
        timer->deleteLater();
        dialog->CombBorrower->setEditText(borrower);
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

std::optional<Loan> OpenLoan(Database &db, int64_t key)
{
    std::optional<Loan> loan;
    // A failed read also gives an empty result, so it is reported here and cannot pass for "not
    // lent".
    EXPECT_TRUE(ReadOpenLoan(db, key, loan));
    return loan;
}

} // namespace

// The editor lends the film it shows, its changes saved first, and takes it
// back; the borrower box and the button follow.
TEST_F(EditorTest, TheEditorLendsTheFilmAndTakesItBack)
{
    // A fixed day makes the lent and returned dates predictable; it is replaced at the end so that
    // it does not reach later tests.
    SetLoanToday(QDate(2027, 1, 4));
    AddFilms({"A"});
    Select(1);
    Go(2);
    const int64_t key = Rs().Key();
    EXPECT_EQ(page->Controls().ComLend->text(), QStringLiteral("Выдать..."));
    page->Controls().TextMName->setText(QStringLiteral("A, правка"));
    AnswerLendDialog(QStringLiteral("Анна"));
    QTest::mouseClick(page->Controls().ComLend, Qt::LeftButton);
    Film stored;
    ASSERT_TRUE(ReadFilm(*State().m_dbCatalog, key, stored));
    EXPECT_EQ(stored.MovieName, QStringLiteral("A, правка")) << "saved before the lend";
    EXPECT_EQ(stored.User, QStringLiteral("Анна"));
    EXPECT_EQ(page->Controls().TextUser->text(), QStringLiteral("Анна"));
    EXPECT_EQ(page->Controls().ComLend->text(), QStringLiteral("Вернули"));
    KeepScreenshot(*main, QStringLiteral("editor-lent.png"));
    std::optional<Loan> loan = OpenLoan(*State().m_dbCatalog, key);
    ASSERT_TRUE(loan);
    EXPECT_EQ(loan->borrower, QStringLiteral("Анна"));
    EXPECT_EQ(loan->lent, QDate(2027, 1, 4));

    QTest::mouseClick(page->Controls().ComLend, Qt::LeftButton);
    EXPECT_EQ(page->Controls().TextUser->text(), QString());
    EXPECT_EQ(page->Controls().ComLend->text(), QStringLiteral("Выдать..."));
    EXPECT_FALSE(OpenLoan(*State().m_dbCatalog, key));
    QList<Loan> history;
    ASSERT_TRUE(ReadLoans(*State().m_dbCatalog, LoanFilter::Returned, history, key));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].returned, QDate(2027, 1, 4));
    // A save after the return does not lend it again.
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    EXPECT_FALSE(OpenLoan(*State().m_dbCatalog, key));
    SetLoanToday(QDate());
}
