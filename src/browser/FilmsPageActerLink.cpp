// What links the Films page to the People page: the film list as the marking
// run sees it, and the cell viewer's jump to a person's card.
#include "browser/FilmsPage.h"

#include "app/FrmMain.h"
#include "app/TextMenu.h"
#include "browser/FilmListModel.h"
#include "storage/CatalogSchema.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <functional>

namespace
{

// List columns are 1-based.
constexpr int kDirectorColumn = FilmColumn::Regisser + 1;
constexpr int kCastColumn = FilmColumn::Role + 1;

// Gives the marking run the page's list through m_pFilmMarks in AppState, where the constructor
// registers it. Its indexes are rows of the page's model, not film keys.
class FilmsMarkLink : public FilmMarkLink
{
public:
    FilmsMarkLink(FilmsPage &page, AppState &state) : m_page(page), m_state(state)
    {
        m_state.m_pFilmMarks = this;
    }
    ~FilmsMarkLink() override
    {
        // Another link may have registered since. When ConnectActerLink runs again, the new link
        // is constructed, and registers itself, before the assignment destroys the old one;
        // clearing without this test would drop the new registration.
        if (m_state.m_pFilmMarks == this)
            m_state.m_pFilmMarks = nullptr;
    }

    int FilmCount() const override { return m_page.m_model->Count(); }
    void FillFilmList() override
    {
        m_page.AddChildItems();
        // The list is now what the catalogue holds.
        m_page.Form().ListShown();
    }
    QStringView FilmDirector(int index) const override
    {
        // A QStringView owns no text, so a caller must not keep it past a change of the rows, such
        // as FillFilmList.
        return m_page.m_model->Row(index).CellView(kDirectorColumn);
    }
    QStringView FilmCast(int index) const override
    {
        return m_page.m_model->Row(index).CellView(kCastColumn);
    }
    uint8_t FilmIcon(int index) const override { return m_page.m_model->Row(index).smallIcon; }
    void SetFilmIcons(const std::vector<uint8_t> &icons) override
    {
        // Only the entries whose icon changes are repainted.
        const int count = std::min(FilmCount(), static_cast<int>(icons.size()));
        // The shorter of list and vector sets the limit: with 5 rows and 3 icons, rows 0 to 2 are
        // set and the rest keep theirs.
        for (int i = 0; i < count; ++i)
            m_page.m_model->SetSmallIcon(i, icons[static_cast<size_t>(i)]);
    }

private:
    FilmsPage &m_page;
    AppState &m_state;
};

// The cell viewer's mouse events, kept apart from the page's own filter.
class TextItemHidMouse : public QObject
{
public:
    // The page is the parent, so it owns this filter and is also the context of the queued call
    // below.
    TextItemHidMouse(QObject *page, std::function<void()> rightDown, std::function<void()> up)
        : QObject(page), m_rightDown(std::move(rightDown)), m_up(std::move(up))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        {
            m_rightDown();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
        {
            // The box finishes its own selection first.
            const bool handled = QObject::eventFilter(watched, event);
            // Queued, so the handler reads the selection after the box has dealt with the release.
            // Any button's release comes here, not just the left one's.
            QMetaObject::invokeMethod(parent(), m_up, Qt::QueuedConnection);
            return handled;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_rightDown;
    std::function<void()> m_up;
};

QString TrimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Only the space character counts, unlike QString::trimmed. "  Ann " gives from 2 and to 5,
    // hence "Ann"; a text of blanks alone ends with from equal to to and gives an empty string.
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

} // namespace

void FilmsPage::ConnectActerLink()
{
    m_cFilmMarks = std::make_unique<FilmsMarkLink>(*this, m_state);
    m_cTextMenu = new TextMenu(&m_form);
    // The box's standard context menu stays away; the right press opens the page's TextMenu
    // instead.
    m_c.TextItemHid->setContextMenuPolicy(Qt::NoContextMenu);
    m_c.TextItemHid->installEventFilter(new TextItemHidMouse(
        this, [this] { TextItemHid_MouseDown(2); }, [this] { TextItemHid_MouseUp(); }));
    connect(m_cTextMenu->mnuShowThisActer, &QAction::triggered, this,
            &FilmsPage::mnuShowThisActer_Click);
}

void FilmsPage::TextItemHid_MouseDown(int button)
{
    if (button == 2)
        m_cTextMenu->ShowTextMenu(m_c.TextItemHid);
}

void FilmsPage::TextItemHid_MouseUp()
{
    const QString selected = m_c.TextItemHid->selectedText();
    if (selected.size() < 2)
        return;
    QAction *item = m_cTextMenu->mnuShowThisActer;
    // Off until a person is found, so each early return below leaves the command disabled. An
    // index below 0 also keeps the old caption, 0 changes the caption only, and above 0 enables
    // the command and chooses the entry.
    item->setEnabled(false);
    if (!m_state.m_pActerLink)
        return;
    const QString needle = TrimBlanks(selected);
    const int32_t index = m_state.m_pActerLink->FindActerEntry(needle);
    if (index < 0)
        return;
    item->setText(needle.left(40));
    if (index > 0)
    {
        item->setEnabled(true);
        m_state.m_pActerLink->ChooseActerEntry(index);
    }
}

void FilmsPage::mnuShowThisActer_Click()
{
    // The entry was already chosen in TextItemHid_MouseUp, so only the page has to change.
    m_form.ShowPage(PageId::People);
}
