/*
 * Checks that a film's open loan reaches both the CSV and the HTML export as a borrower column and
 * a due date column. The tests share one catalogue builder, one choice of boxes and one set of
 * captions, so the two formats are fed the same films. The CSV is compared byte for byte, with and
 * without the due date, while the HTML page is searched for the cells that matter.
 */
#include "ExportFixture.h"

#include "exportcore/CsvExport.h"
#include "exportcore/HtmlExport.h"
#include "storage/Loans.h"

#include <QDir>

namespace
{

// "Полёт" lent to Анна until 2027-02-01, "Снег" lent without a due date,
// "Дом" at home.
TestCatalog LentCatalog(const QString &name)
{
    TestCatalog catalog({{{0, QStringLiteral("Полёт")}},
                         {{0, QStringLiteral("Снег")}, {16, QStringLiteral("Борис")}},
                         {{0, QStringLiteral("Дом")}}},
                        name);
    LoanTerms terms;
    terms.borrower = QStringLiteral("Анна");
    terms.due = QDate(2027, 2, 1);
    // The loan is made by record key, so the key of the first row is read beforehand.
    const int64_t first = catalog.rs->KeyAt(0);
    EXPECT_TRUE(LendFilms(*catalog.db, {first}, terms));
    // The loan went in through the database and not through this recordset, so the recordset drops
    // what it holds and goes back to the first row before a test uses it.
    catalog.rs->Forget();
    catalog.rs->MoveFirst();
    return catalog;
}

// Starts from cleared boxes, so the due date is the one difference between the two CSV cases.
ExportBoxes BorrowerBoxes(bool due)
{
    ExportBoxes boxes = AllBoxes(false);
    boxes[SettingsState::ChName] = true;
    boxes[SettingsState::ChUser] = true;
    boxes[SettingsState::ChDue] = due;
    return boxes;
}

ExportCaptions Captions()
{
    ExportCaptions captions;
    captions.columnHeaders[1] = QStringLiteral("Title");
    // The borrower is cell 16, hence header 17. The due date has a caption of its own outside that
    // array.
    captions.columnHeaders[17] = QStringLiteral("Borrower");
    captions.ChDue = QStringLiteral("Due back");
    return captions;
}

} // namespace

// The borrower and the due date are columns like the others: ticked, each
// film's open loan fills them; unticked, the due date is not written.
TEST(LoanExport, TheCsvHasTheBorrowerAndTheDueDateWhenTicked)
{
    TestCatalog catalog = LentCatalog(QStringLiteral("lent.mdb"));
    struct Case
    {
        bool due;
        QByteArray csv;
    };
    // Empty values keep their commas, so rows stay as wide as the header: with three columns
    // "Снег" ends in one comma and "Дом" in two. The leading bytes are the UTF-8 byte order mark.
    const Case cases[] = {
        {true, "\xEF\xBB\xBFTitle,Borrower,Due back\r\n"
               "Полёт,Анна,2027-02-01\r\nСнег,Борис,\r\nДом,,\r\n"},
        {false, "\xEF\xBB\xBFTitle,Borrower\r\nПолёт,Анна\r\nСнег,Борис\r\nДом,\r\n"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.due);
        EXPECT_EQ(CsvExport(catalog.All(), BorrowerBoxes(c.due), Captions()), c.csv);
    }
}

TEST(LoanExport, TheHtmlPageHasTheDueDateColumn)
{
    TestCatalog catalog = LentCatalog(QStringLiteral("lenthtml.mdb"));
    HtmlExportRequest r;
    r.films = catalog.All();
    r.boxes = BorrowerBoxes(true);
    r.captions = Captions();
    r.recordCount = catalog.rs->RecordCount();
    r.folder = TestPath(QStringLiteral("html"));
    QDir().mkpath(r.folder);
    const HtmlExportResult result = WriteHtmlExport(r);
    ASSERT_TRUE(result.status) << S(result.status.error);
    // Must stop the test when it fails, because pages[0] is read next.
    ASSERT_EQ(result.pages.size(), 1);
    const QByteArray page = FileBytes(result.pages[0]);
    // The raw bytes are searched, so a change of the cell's markup fails here as well as a wrong
    // caption.
    EXPECT_TRUE(page.contains("<td nowrap><b>Due back</b></td>")) << page.constData();
    EXPECT_TRUE(page.contains("<td>2027-02-01</td>")) << page.constData();
}
