// Lending from the Films list: the pop-up menu's loan commands, the Loans
// window, the loans of the current film in its detail pane and the line that
// tells how many films are overdue.
#include "browser/FilmsPage.h"

#include "app/AppState.h"
#include "app/Controls.h"
#include "app/FrmMain.h"
#include "app/LoanActions.h"
#include "app/LoanTexts.h"
#include "app/PackText.h"
#include "browser/FilmListModel.h"
#include "browser/FilmListView.h"
#include "browser/FrmLoans.h"
#include "storage/Database.h"
#include "storage/Loans.h"
#include "widgets/Twips.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace
{

// The start line opens the Loans window when clicked.
class OverdueLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // A plain callback, not a Qt signal, so it is assigned rather than connected. Left empty, a
    // click does nothing.
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && clicked)
            clicked();
    }
};

} // namespace

// Adds the loan commands to the existing pop-up menu and creates the overdue line. The menu and
// FrameView must exist before this runs, and a second call would add the items again.
void FilmsPage::BuildLoanControls()
{
    const auto item = [this](const char *name, const QString &caption) {
        QAction *action = m_c.popLVHid->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    m_c.popLVHid->addSeparator()->setObjectName(QStringLiteral("mnu3Hid"));
    m_c.mnuLend = item("mnuLend", QStringLiteral("Выдать..."));
    m_c.mnuLendDisc = item("mnuLendDisc", QStringLiteral("Выдать весь диск..."));
    m_c.mnuReturn = item("mnuReturn", QStringLiteral("Вернуть"));
    m_c.mnuLoans = item("mnuLoans", QStringLiteral("Выданные фильмы..."));
    auto *label = MakeControl<OverdueLabel>(m_form.FrameView, "LblOverdue", {5000, 0, 5455, 240});
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: #b00000;"));
    label->setCursor(Qt::PointingHandCursor);
    // Set through the local pointer because the member belongs to OverdueLabel. The line and the
    // menu item thus open the same window.
    label->clicked = [this] { mnuLoans_Click(); };
    // Stays hidden until ShowOverdueLine has a text for it.
    label->hide();
    m_c.LblOverdue = label;
    connect(m_c.mnuLend, &QAction::triggered, this, &FilmsPage::mnuLend_Click);
    connect(m_c.mnuLendDisc, &QAction::triggered, this, &FilmsPage::mnuLendDisc_Click);
    connect(m_c.mnuReturn, &QAction::triggered, this, &FilmsPage::mnuReturn_Click);
    connect(m_c.mnuLoans, &QAction::triggered, this, &FilmsPage::mnuLoans_Click);
}

// Gives the catalogue keys the loan commands act on: the selected rows in list order, or the
// current row when none of the selected ones counts. Rows whose key is not positive are left out,
// so the result can be empty.
QList<int64_t> FilmsPage::ChosenFilms() const
{
    QList<int64_t> films;
    for (int i = 0; i < m_model->Count(); ++i)
        if (m_model->IsSelected(i) && m_model->Row(i).key > 0)
            films << m_model->Row(i).key;
    const int current = m_model->Current();
    if (films.isEmpty() && current >= 0 && m_model->Row(current).key > 0)
        films << m_model->Row(current).key;
    return films;
}

void FilmsPage::mnuLend_Click()
{
    // The list and the overdue line are refreshed only when Lend reports true.
    if (LoanActions::Lend(m_form, &m_form, ChosenFilms()))
        AfterLoans();
}

void FilmsPage::mnuLendDisc_Click()
{
    const QList<int64_t> chosen = ChosenFilms();
    if (chosen.isEmpty())
        return;
    // DiscOf receives this by reference, and it is then passed on to Lend. Only the first chosen
    // film decides which disc is meant, even when several are selected.
    QString disc;
    const QList<int64_t> films = LoanActions::DiscOf(m_form, chosen.first(), disc);
    // A film without a disc number is lent alone.
    if (LoanActions::Lend(m_form, &m_form, films.isEmpty() ? chosen.mid(0, 1) : films, disc))
        AfterLoans();
}

void FilmsPage::mnuReturn_Click()
{
    // Only films with an open loan are handed on. A film whose loan cannot be read is left out as
    // well, so one failed read does not stop the others from being returned.
    QList<int64_t> out;
    for (int64_t key : ChosenFilms())
    {
        std::optional<Loan> loan;
        if (m_state.m_dbCatalog && ReadOpenLoan(*m_state.m_dbCatalog, key, loan) && loan)
            out << key;
    }
    if (LoanActions::Return(m_form, out))
        AfterLoans();
}

void FilmsPage::mnuLoans_Click()
{
    if (!m_state.m_dbCatalog)
        return;
    // One window serves repeated calls. If it is still there it is reloaded, so it shows loans
    // made since it was opened, and then raised.
    if (!m_loans)
    {
        m_loans = new FrmLoans(m_form);
        // Closing the window destroys it, so m_loans has to be tested before use, as AfterLoans
        // does too.
        m_loans->setAttribute(Qt::WA_DeleteOnClose);
        m_form.RegisterAuxiliaryWindow(m_loans);
    }
    else
        m_loans->Reload();
    m_loans->show();
    m_loans->raise();
}

// Brings the places that show loans up to date after a change: the overdue line, the Loans window
// if there is one, and the current film's details.
void FilmsPage::AfterLoans()
{
    ShowOverdueLine();
    if (m_loans)
        m_loans->Reload();
    ShowCurrentFilm();
}

void FilmsPage::ShowOverdueLine()
{
    // Stays 0 without a catalogue, so a count from a catalogue shown before cannot linger.
    int overdue = 0;
    if (m_state.m_dbCatalog)
        (void)CountOverdue(*m_state.m_dbCatalog, LoanToday(), overdue); // no line when unread
    const QString line = OverdueLineText(overdue, [this](const char *key, const QString &fallback) {
        return PackText(m_state, key, fallback);
    });
    m_c.LblOverdue->setText(line);
    m_c.LblOverdue->setVisible(!line.isEmpty());
    // Placed after the text is set, because the label's width is measured from it.
    LayOutOverdueLine();
}

void FilmsPage::LayOutOverdueLine()
{
    // The right edge stays 120 twips inside the frame and the label grows leftwards. With right at
    // 600 pixels, a text of 192 gives width 200 and x 400; a text of 700 is capped at 600 and
    // starts at x 0.
    const int right = m_form.FrameView->width() - Twips::ToPixelsX(120);
    const int width = std::min(
        right, m_c.LblOverdue->fontMetrics().horizontalAdvance(m_c.LblOverdue->text()) + 8);
    // The list's top edge serves as the height, so the line fills the strip above the list.
    m_c.LblOverdue->setGeometry(right - width, 0, width, m_c.ListView->y());
}

// An empty text stands for no current film, no catalogue and a failed read alike, so a caller
// cannot tell these apart.
QString FilmsPage::CurrentLoanHistory() const
{
    const int current = m_model->Current();
    if (current < 0 || !m_state.m_dbCatalog)
        return QString();
    QList<Loan> loans;
    if (!ReadLoans(*m_state.m_dbCatalog, LoanFilter::All, loans, m_model->Row(current).key))
        return QString();
    return LoanHistoryText(loans, LoanToday(), [this](const char *key, const QString &fallback) {
        return PackText(m_state, key, fallback);
    });
}
