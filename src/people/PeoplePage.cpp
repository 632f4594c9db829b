// The People page: its controls, the list procedures, the page entry and the
// questions asked before a pending card is left.
#include "people/PeoplePage.h"

#include "app/Controls.h"
#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/ModMSGBox.h"
#include "app/PictureFieldBoxes.h"
#include "people/ActerList.h"
#include "people/FilmMarking.h"
#include "platform/Jpeg.h"
#include "platform/MessageIds.h"
#include "storage/PictureFields.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

// Turns a colour with red in its lowest byte into "#rrggbb" by writing the three bytes from the
// lowest up. For example 0x80C0FF gives FF, C0 and 80, hence "#ffc080"; the zero fill keeps a
// small byte at two digits, so 5 becomes "05".
QString Css(uint32_t bgr)
{
    return QStringLiteral("#%1%2%3")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

QPushButton *Button(QWidget *parent, const char *name, const char *caption, TwipRect place)
{
    return MakeControl<QPushButton>(parent, name, place, QString::fromUtf8(caption));
}

// Labels are placed at their given corner and sized to their text.
QLabel *Label(QWidget *parent, const char *name, const char *caption, int left, int top)
{
    auto *label =
        MakeControl<QLabel>(parent, name, {left, top, 100, 100}, QString::fromUtf8(caption));
    label->adjustSize();
    return label;
}

// Keeps the colour in the "BackColor" property, where the tests read it.
void PaintBack(QWidget *w, const QString &selector, uint32_t bgr)
{
    w->setProperty("BackColor", QVariant::fromValue(bgr));
    // The class selector keeps the rule to the control itself; a bare background rule would also
    // reach child widgets such as scroll bars.
    w->setStyleSheet(QStringLiteral("%1 { background: %2; }").arg(selector, Css(bgr)));
}

} // namespace

// The form is the parent and so owns the page. The controls must be built before Connect, which
// uses them, and the page registers itself in m_pActerLink last, when both are done.
PeoplePage::PeoplePage(FrmMain &form) : QObject(&form), m_form(form), m_state(form.State())
{
    BuildControls();
    Connect();
    m_form.DefaultActerCaptions(QString::fromUtf8("Люди кино ("), QString::fromUtf8("Помечено:"));
    m_state.m_pActerLink = this;
}

PeoplePage::~PeoplePage()
{
    // The link is cleared only while it still points here, so destroying this page can't cut off
    // another one that has registered since.
    if (m_state.m_pActerLink == this)
        m_state.m_pActerLink = nullptr;
}

// Builds everything as children of FrameActer, placed in twips as left, top, width and height. The
// card starts in the Browse look: boxes read-only, Cancel disabled, Save unpainted. Save and the
// two photo buttons are disabled later, in Build.
void PeoplePage::BuildControls()
{
    QWidget *frame = m_form.FrameActer;
    m_model = new ActerListModel(this);
    m_c.LVActer = MakeControl<QTreeView>(frame, "LVActer", {120, 210, 4335, 6405});
    m_c.LVActer->setModel(m_model);
    m_c.LVActer->setRootIsDecorated(false);
    m_c.LVActer->setItemsExpandable(false);
    // All rows have one height, so the view needn't measure each entry of a long list.
    m_c.LVActer->setUniformRowHeights(true);
    m_c.LVActer->setHeaderHidden(true);
    m_c.LVActer->setSelectionMode(QAbstractItemView::SingleSelection);
    m_c.LVActer->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_c.LVActer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_c.LVActer->header()->setStretchLastSection(false);
    m_c.LVActer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_c.TextSearchLVActTypeHid =
        MakeControl<QLineEdit>(frame, "TextSearchLVActTypeHid", {120, 6660, 4335, 285});
    m_c.LActMarkHelp =
        Label(frame, "LActMarkHelp", "Выделите имена для поиска в каталоге", 240, 7020);
    // The caption is too long for one line here, so the size Label gave it is replaced by a fixed
    // area in which it can wrap.
    m_c.LActMarkHelp->setWordWrap(true);
    m_c.LActMarkHelp->setGeometry(Twips::Rect(240, 7020, 1740, 585));
    m_c.ListBActHid = MakeControl<QListWidget>(frame, "ListBActHid", {2040, 7020, 2415, 840});
    m_c.ListBActHid->setSelectionMode(QAbstractItemView::MultiSelection);
    m_c.LActMarkCount = MakeControl<QLabel>(frame, "LActMarkCount", {120, 7620, 1860, 255});
    m_c.LActMarkCount->setText(QString::fromUtf8("Помечено: 0"));
    m_c.LActMarkCount->setAlignment(Qt::AlignCenter);
    m_c.ComSelMovIcon = Button(frame, "ComSelMovIcon", "Показать в каталоге фильмы с участием",
                               {120, 7920, 4335, 375});
    m_c.ComSelMovIcon->setEnabled(false);

    m_c.LFoto = Label(frame, "LFoto", "Фото", 4500, 0);
    m_c.PicActFotoScroll =
        MakeControl<QAbstractScrollArea>(frame, "PicActFotoScroll", {4560, 240, 3975, 3735});
    m_c.PicActFotoScroll->viewport()->setStyleSheet(
        QStringLiteral("background: %1;").arg(Css(kPhotoGrey)));
    // The picture box is a child of the viewport, which clips it. Scrolling is nothing more than
    // moving this box to zero or negative offsets.
    m_c.PicActFoto = MakeControl<PictureBox>(m_c.PicActFotoScroll->viewport(), "PicActFoto");
    m_c.PicActFoto->setGeometry(0, 0, 1, 1);
    m_c.PicActFoto->SetBackColor(kPhotoGrey);
    m_c.PicActFoto->SetAutoSize(true);
    PicTempHid = MakeControl<PictureBox>(frame, "PicTempHid");
    PicTempHid->setGeometry(0, 0, 1, 1);
    PicTempHid->hide();
    m_c.ma_cScroll = new cScrollBars(this);
    m_c.ma_cScroll->Create(m_c.PicActFotoScroll);

    m_c.LActName = Label(frame, "LActName", "Имя (рус/eng)", 4560, 4080);
    m_c.TextActName = MakeControl<QLineEdit>(frame, "TextActName", {4560, 4320, 5895, 285});
    m_c.TextActName->setMaxLength(100);
    m_c.LActBio = Label(frame, "LActBio", "Биография", 4560, 4680);
    m_c.TextActBio = MakeControl<QPlainTextEdit>(frame, "TextActBio", {4560, 4920, 5895, 3375});
    m_c.TextActBio->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetBoxColour(kBoxBrowse);
    SetBoxesEditable(false);

    m_c.ComAddAct = Button(frame, "ComAddAct", "Добавить", {8760, 240, 1575, 375});
    m_c.ComActEdit = Button(frame, "ComActEdit", "Редактировать", {8760, 720, 1575, 375});
    m_c.ComActSave = Button(frame, "ComActSave", "Сохранить", {8760, 1200, 1575, 375});
    m_c.FrameFoto = MakeControl<QGroupBox>(frame, "FrameFoto", {8640, 1680, 1815, 1335});
    m_c.FrameFoto->setTitle(QString::fromUtf8("Фото"));
    m_c.ComActPast =
        Button(m_c.FrameFoto, "ComActPast", "Вставить из буфера обмена", {120, 240, 1575, 495});
    m_c.ComActPast->setToolTip(QString::fromUtf8("Вставить фото из буфера обмена"));
    m_c.ComActFotoDel =
        Button(m_c.FrameFoto, "ComActFotoDel", "Удалить фото", {120, 840, 1575, 375});
    m_c.ComActDel = Button(frame, "ComActDel", "Удалить", {8760, 3210, 1575, 375});
    m_c.ComCancelAct = Button(frame, "ComCancelAct", "Отмена", {8760, 3750, 1575, 375});
    m_c.ComCancelAct->setEnabled(false);
    SetSaveColour(false);

    m_c.popActHid = new QMenu(&m_form);
    m_c.popActHid->setObjectName(QStringLiteral("popActHid"));
    m_c.mnuSaveFoto = m_c.popActHid->addAction(QString::fromUtf8("Сохранить фото как..."));
    m_c.mnuSaveFoto->setObjectName(QStringLiteral("mnuSaveFoto"));
    m_c.mnuCopyFoto = m_c.popActHid->addAction(QString::fromUtf8("Скопировать в буфер"));
    m_c.mnuCopyFoto->setObjectName(QStringLiteral("mnuCopyFoto"));
}

void PeoplePage::Connect()
{
    // Reacts to a new current row from the mouse, the keyboard or PickRow; SelectRow sets
    // m_bQuietSelect to stay out of it. The selection model exists only after setModel, and giving
    // the view another model would replace it and drop this connection.
    connect(m_c.LVActer->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (m_bQuietSelect || !current.isValid())
                    return;
                m_bPickedByPress = true;
                PickEntry(current.row(), previous.isValid() ? previous.row() : -1);
            });
    // A click on the entry already selected picks it again.
    connect(m_c.LVActer, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        // With row 3 current, pressing row 3 changes no row, so the flag is still false and
        // PickEntry(3, 3) runs here. Pressing row 5 instead has already picked through
        // currentRowChanged, and the flag stops a second pick.
        if (!m_bPickedByPress && index.isValid())
            PickEntry(index.row(), index.row());
        m_bPickedByPress = false;
    });
    connect(m_c.TextSearchLVActTypeHid, &QLineEdit::textChanged, this,
            &PeoplePage::TextSearchLVActTypeHid_Change);
    connect(m_c.ListBActHid, &QListWidget::itemSelectionChanged, this,
            &PeoplePage::ListBActHid_Click);
    connect(m_c.ComSelMovIcon, &QPushButton::clicked, this, &PeoplePage::ComSelMovIcon_Click);
    connect(m_c.ComAddAct, &QPushButton::clicked, this, &PeoplePage::ComAddAct_Click);
    connect(m_c.ComActEdit, &QPushButton::clicked, this, &PeoplePage::ComActEdit_Click);
    connect(m_c.ComActSave, &QPushButton::clicked, this, &PeoplePage::ComActSave_Click);
    connect(m_c.ComCancelAct, &QPushButton::clicked, this, &PeoplePage::ComCancelAct_Click);
    connect(m_c.ComActDel, &QPushButton::clicked, this, &PeoplePage::ComActDel_Click);
    connect(m_c.ComActPast, &QPushButton::clicked, this, &PeoplePage::ComActPast_Click);
    connect(m_c.ComActFotoDel, &QPushButton::clicked, this, &PeoplePage::ComActFotoDel_Click);
    connect(m_c.PicActFoto, &PictureBox::MouseDown, this,
            [this](int button, int, int, int) { PicActFoto_MouseDown(button); });
    connect(m_c.mnuSaveFoto, &QAction::triggered, this, &PeoplePage::mnuSaveFoto_Click);
    connect(m_c.mnuCopyFoto, &QAction::triggered, this, &PeoplePage::mnuCopyFoto_Click);
    // Both signals go to one slot, which reads the bar's value anew each time, so the photo
    // follows either of them.
    connect(m_c.ma_cScroll, &cScrollBars::Change, this, &PeoplePage::ma_cScroll_Change);
    connect(m_c.ma_cScroll, &cScrollBars::Scroll, this, &PeoplePage::ma_cScroll_Change);
    // The list is watched twice because a scroll area gets its keys on the view itself but its
    // mouse events on the viewport.
    for (QObject *watched :
         {static_cast<QObject *>(m_c.LVActer), static_cast<QObject *>(m_c.LVActer->viewport()),
          static_cast<QObject *>(m_c.TextActName), static_cast<QObject *>(m_c.TextActBio),
          static_cast<QObject *>(m_c.PicActFotoScroll->viewport())})
        watched->installEventFilter(this);
}

bool PeoplePage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == m_c.TextActName || watched == m_c.TextActBio) &&
        (type == QEvent::KeyPress || type == QEvent::KeyRelease ||
         type == QEvent::ShortcutOverride))
    {
        // Outside an edit the boxes take no key; Tab still moves on.
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The ShortcutOverride is accepted so that Qt delivers the key as an ordinary KeyPress
        // instead of trying it as a shortcut; that KeyPress then ends here too. Releases are
        // dropped along with the presses.
        if (!m_state.g_bActerEdit && key != Qt::Key_Tab && key != Qt::Key_Backtab)
        {
            event->accept();
            return true;
        }
    }
    if (watched == m_c.TextActName && type == QEvent::FocusOut)
    {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box or another window taking the focus is no leaving of the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            TextActName_LostFocus();
    }
    if (watched == m_c.LVActer && type == QEvent::KeyPress)
    {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        if (key->key() == Qt::Key_Delete)
        {
            LVActer_KeyDown(46);
            return true;
        }
        // The keypad's decimal key gives a period or a comma depending on the keyboard layout, so
        // both count. With Num Lock off the same key arrives as Key_Delete and is taken by the
        // branch above.
        if (keypad && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma))
        {
            LVActer_KeyDown(110);
            return true;
        }
    }
    if (watched == m_c.LVActer->viewport() && type == QEvent::MouseButtonPress)
    {
        // Each press starts with a clear flag; otherwise a row change made by keyboard or by
        // PickRow would make the next click on the current entry be ignored.
        m_bPickedByPress = false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_c.LVActer->indexAt(mouse->position().toPoint());
        // With a card pending the question comes before the list moves its
        // highlight: the list would highlight the clicked entry after a refusal.
        if (HasPendingEdit() && index.isValid() && index.row() != SelectedRow())
        {
            // The view never sees this press, so the release that belongs to it is withheld as
            // well.
            m_bSwallowRelease = true;
            PickEntry(index.row(), SelectedRow());
            return true;
        }
    }
    if (watched == m_c.LVActer->viewport() && type == QEvent::MouseButtonRelease &&
        m_bSwallowRelease)
    {
        m_bSwallowRelease = false;
        return true;
    }
    if (watched == m_c.PicActFotoScroll->viewport() && type == QEvent::Resize)
        PicActFotoScroll_Resize();
    return QObject::eventFilter(watched, event);
}

// --- state of the controls ---------------------------------------------------

void PeoplePage::SetBoxColour(uint32_t colour)
{
    PaintBack(m_c.TextActName, QStringLiteral("QLineEdit"), colour);
    PaintBack(m_c.TextActBio, QStringLiteral("QPlainTextEdit"), colour);
}

void PeoplePage::SetBoxesEditable(bool editable)
{
    // Keys are discarded by the filter; this also stops paste and drop by mouse.
    m_c.TextActName->setReadOnly(!editable);
    m_c.TextActBio->setReadOnly(!editable);
}

void PeoplePage::SetSaveColour(bool pending)
{
    // Clearing both the property and the style sheet gives the button back its normal look,
    // whereas painting it another colour would leave it styled.
    if (pending)
    {
        PaintBack(m_c.ComActSave, QStringLiteral("QPushButton"), kSavePending);
        return;
    }
    m_c.ComActSave->setProperty("BackColor", QVariant());
    m_c.ComActSave->setStyleSheet(QString());
}

// The controls of the Browse state (false) or of the Adding and Editing states.
void PeoplePage::SetStateControls(bool editing)
{
    // Only entering an edit touches the Save colour. Going back to Browse leaves it painted here,
    // so the caller has to use SetSaveColour(false).
    if (editing)
        SetSaveColour(true);
    SetBoxColour(editing ? kBoxEdit : kBoxBrowse);
    SetBoxesEditable(editing);
    // The two groups are always in opposite states, so a second Add, Edit or Delete can't start
    // during an edit. The list itself stays enabled, since picking another entry leads to the save
    // question.
    for (QWidget *w :
         {static_cast<QWidget *>(m_c.ComActSave), static_cast<QWidget *>(m_c.ComActPast),
          static_cast<QWidget *>(m_c.ComActFotoDel), static_cast<QWidget *>(m_c.ComCancelAct)})
        w->setEnabled(editing);
    for (QWidget *w : {static_cast<QWidget *>(m_c.ComActEdit),
                       static_cast<QWidget *>(m_c.ComActDel), static_cast<QWidget *>(m_c.ComAddAct),
                       static_cast<QWidget *>(m_c.TextSearchLVActTypeHid)})
        w->setEnabled(!editing);
}

bool PeoplePage::RefusedReadOnlyOrLocked()
{
    // True means the caller must stop, and the user has already been told why. When both
    // conditions hold, only the read-only message appears.
    if (m_state.g_bPeopleReadOnly)
    {
        ShowMessage(m_state, kMsgPeopleReadOnly, Dialogs::vbInformation);
        return true;
    }
    if (m_state.g_bPeopleLocked)
    {
        ShowMessage(m_state, kMsgPeopleLocked, Dialogs::vbInformation);
        return true;
    }
    return false;
}

// --- list and record --------------------------------------------------------

bool PeoplePage::MoveToPosition(int32_t recPos)
{
    // Positions count from 1 in the cursor's key order, so position 5 is the first record plus 4
    // moves. The 0 that PositionOfRow returns for no row is refused here, and a position past the
    // end is caught by the EOF test below.
    if (!m_state.m_rsPeople || recPos < 1)
        return false;
    m_state.m_rsPeople->MoveFirst();
    m_state.m_rsPeople->Move(recPos - 1);
    return !m_state.m_rsPeople->IsEOF() && !m_state.m_rsPeople->IsBOF();
}

// Gives 0 for a row outside the list, including the -1 of SelectedRow. As positions start at 1, no
// entry has that value, so it passes harmlessly through RowOfPosition and MoveToPosition.
int32_t PeoplePage::PositionOfRow(int row) const
{
    return (row >= 0 && row < m_model->Count()) ? m_model->Entry(row).recPos : 0;
}

int PeoplePage::SelectedRow() const
{
    const QModelIndex current = m_c.LVActer->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PeoplePage::SelectRow(int row, bool scroll)
{
    // Moves the highlight without picking: the quiet flag keeps the row-change handler from asking
    // questions or loading a card. A row of -1 is ignored, so callers may pass a RowOfPosition
    // result unchecked.
    if (row < 0 || row >= m_model->Count())
        return;
    m_bQuietSelect = true;
    const QModelIndex index = m_model->index(row, 0);
    m_c.LVActer->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    m_bQuietSelect = false;
    if (scroll)
        m_c.LVActer->scrollTo(index);
}

void PeoplePage::PickRow(int row)
{
    // Acts like a pick by the user: unlike SelectRow it lets the row-change handler run, and that
    // calls PickEntry.
    if (row < 0 || row >= m_model->Count())
        return;
    if (row == SelectedRow())
    {
        // The list reports no change for the entry already selected.
        PickEntry(row, row);
        return;
    }
    m_c.LVActer->selectionModel()->setCurrentIndex(
        m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PeoplePage::PickEntry(int row, int previousRow)
{
    if (HasPendingEdit())
    {
        // Saving rebuilds the list, so the entries are followed by record position.
        const int32_t picked = PositionOfRow(row);
        const int32_t before = PositionOfRow(previousRow);
        if (!ConfirmLeaveCard())
        {
            SelectRow(m_model->RowOfPosition(before), true);
            return;
        }
        // If row 7 held position 12 and the saved name re-sorted the list, position 12 may now be
        // in row 3, and that row is selected. If the position is gone the row becomes -1 and
        // nothing is picked. After a refusal above, the highlight goes back to the earlier entry
        // in the same way.
        row = m_model->RowOfPosition(picked);
        SelectRow(row, true);
    }
    if (row >= 0)
        LVActer_ItemClick();
}

// Reads the whole register again, re-sorts the list and selects the entry named in the name box.
// Reading can leave the cursor at end of file, so a caller that needs a current record must call
// MoveToPosition afterwards.
void PeoplePage::FillActerList()
{
    if (!m_state.m_rsPeople)
        return;
    Hourglass busy;
    m_c.LVActer->setUpdatesEnabled(false);
    std::vector<ActerEntry> entries = ReadActerEntries(
        m_state.m_dbPeople.get(), *m_state.m_rsPeople, m_c.TextActName->text(), g_lActerPos);
    const int32_t count = static_cast<int32_t>(entries.size());
    // g_lActerPos keeps its old value when no name matched, so it may lie beyond a list that has
    // shrunk: 40 with 35 records becomes 35. The inner max keeps the upper bound at 1 for an empty
    // list, because std::clamp needs its bounds in order.
    g_lActerPos = std::clamp<int32_t>(g_lActerPos, 1, std::max<int32_t>(1, count));
    m_model->Rebuild(std::move(entries));
    SelectRow(m_model->RowOfPosition(g_lActerPos), false);
    m_c.LVActer->setUpdatesEnabled(true);
    // The caption carries the opening bracket, so "Люди кино (" with 120 entries reads "Люди кино
    // (120)".
    m_form.FrameActer->setTitle(m_state.m_sActerCaption + QString::number(count) +
                                QLatin1Char(')'));
}

void PeoplePage::ShowActerFields()
{
    if (!m_state.m_rsPeople)
        return;
    m_c.TextActName->setText(ActerFieldText(*m_state.m_rsPeople, QStringLiteral("Name")));
    m_c.TextActBio->setPlainText(ActerFieldText(*m_state.m_rsPeople, QStringLiteral("Bio")));
}

void PeoplePage::StoreActerFields()
{
    // Needs an open cursor, which is not tested here. It only sets the two fields; committing or
    // dropping the record is left to the caller.
    m_state.m_rsPeople->SetField(QStringLiteral("Name"), m_c.TextActName->text());
    m_state.m_rsPeople->SetField(QStringLiteral("Bio"), m_c.TextActBio->toPlainText());
}

void PeoplePage::PicActFotoScroll_Resize()
{
    // Fits both bars to the photo's present size. Call it after the photo changes as well, since
    // only a viewport resize triggers it by itself.
    if (!m_c.ma_cScroll)
        return;
    // Showing a bar narrows the viewport; fit again until it keeps its size.
    for (int pass = 0; pass < 3; ++pass)
    {
        // A tall photo may fit in width at first; once the vertical bar takes its strip, the next
        // pass can find that the width overflows too. The limit of three passes ends the loop even
        // if the size never settles.
        const QSize before = m_c.PicActFotoScroll->viewport()->size();
        const QSize inner = before;
        struct Axis
        {
            int bar;
            int pictureTwips;
            int innerTwips;
            double perPixel;
        };
        const Axis axes[] = {{cScrollBars::efsVertical, Twips::ToTwipsY(m_c.PicActFoto->height()),
                              Twips::ToTwipsY(inner.height()), Twips::PerPixelY()},
                             {cScrollBars::efsHorizontal, Twips::ToTwipsX(m_c.PicActFoto->width()),
                              Twips::ToTwipsX(inner.width()), Twips::PerPixelX()}};
        for (const Axis &axis : axes)
        {
            // Rounded to a whole number and kept at 1 or more. At 15 twips per pixel, a photo of
            // 6000 twips in a viewport of 4500 overflows by 1500 twips, or 100 pixels.
            const int perPixel = std::max(1, static_cast<int>(std::lround(axis.perPixel)));
            const ScrollAxisFit fit = FitScrollAxis(axis.pictureTwips, axis.innerTwips, perPixel);
            if (!fit.visible)
            {
                // A photo scrolled earlier must return to the edge when its bar goes, or part of
                // it would stay out of view with no bar to bring it back.
                m_c.ma_cScroll->SetValue(axis.bar, 0);
                m_c.ma_cScroll->SetVisible(axis.bar, false);
                if (axis.bar == cScrollBars::efsVertical)
                    m_c.PicActFoto->move(m_c.PicActFoto->x(), 0);
                else
                    m_c.PicActFoto->move(0, m_c.PicActFoto->y());
                continue;
            }
            m_c.ma_cScroll->SetMax(axis.bar, fit.max);
            m_c.ma_cScroll->SetLargeChange(axis.bar, fit.largeChange);
            m_c.ma_cScroll->SetVisible(axis.bar, true);
        }
        if (m_c.PicActFotoScroll->viewport()->size() == before)
            break;
    }
}

void PeoplePage::ma_cScroll_Change(int bar)
{
    // Values are whole pixels of overflow: value x twips per pixel in twips.
    const int value = m_c.ma_cScroll->Value(bar);
    // A value of 40 puts the photo's top at -40. The other coordinate is kept, so the two bars
    // work independently.
    if (bar == cScrollBars::efsVertical)
        m_c.PicActFoto->move(m_c.PicActFoto->x(), -value);
    else
        m_c.PicActFoto->move(-value, m_c.PicActFoto->y());
}

// --- photo ------------------------------------------------------------------

bool PeoplePage::ReadActerPhoto()
{
    PictureFieldHost host{m_state, *PicTempHid, m_state.g_lJpegQuality, m_bNoCover};
    return ShowPictureField(host, *m_c.PicActFoto, kPicturePeople, 2);
}

bool PeoplePage::WriteActerPhoto(QString *error)
{
    // The field arguments must match those in ReadActerPhoto, or a photo would be stored where it
    // isn't read. The error text is filled only on failure, and only if the caller passed a string
    // for it.
    PictureFieldHost host{m_state, *PicTempHid, m_state.g_lJpegQuality, m_bNoCover};
    const Status stored = StorePictureField(host, *m_c.PicActFoto, kPicturePeople, 2);
    if (stored)
        return true;
    if (error)
        *error = stored.error;
    return false;
}

// The box shrinks to one pixel because PicActFotoScroll_Resize measures the box: left at its old
// size, an empty photo would still show scroll bars.
void PeoplePage::ClearPhoto()
{
    m_c.PicActFoto->RemovePicture();
    m_c.PicActFoto->SizeTo(1, 1);
}

void PeoplePage::LoadShownPhoto()
{
    // Clearing first keeps the previous person's photo from staying up when this record has none
    // or reading fails. The bars are not refitted here.
    ClearPhoto();
    if (m_state.m_rsPeople && ReadActerPhoto())
        m_c.PicActFoto->Commit();
    m_c.PicActFoto->Refresh();
}

// --- page -------------------------------------------------------------------

void PeoplePage::ShowMarkCount(int32_t count, bool signBlank)
{
    m_c.LActMarkCount->setText(MarkCountText(m_state.m_sMarkCaption, count, signBlank));
}

void PeoplePage::Build(int /*number*/)
{
    // Held in an optional so that the busy cursor can end before the page is shown, not at the end
    // of the method.
    std::optional<Hourglass> busy;
    busy.emplace();
    m_c.ComActSave->setEnabled(false);
    m_c.ComActPast->setEnabled(false);
    m_c.ComActFotoDel->setEnabled(false);
    m_form.SetEditorPages(false, false);
    if (!m_state.m_rsCatalog || m_state.g_sCatalogPath.isEmpty())
        m_c.ComSelMovIcon->setEnabled(false);
    // The name column takes nearly the whole width, which pushes the position column almost
    // entirely out of sight; the horizontal bar is switched off, so it stays there.
    m_c.LVActer->setColumnWidth(0, m_c.LVActer->width() - Twips::ToPixelsX(70));
    m_c.LVActer->setColumnWidth(1, Twips::ToPixelsX(600));
    FillActerList();
    if (m_model->Count() > 0)
    {
        // g_lActerIndex is a 1-based row of the sorted list, unlike g_lActerPos, which is a record
        // position. An index of 50 with 30 entries becomes 30, so row 29 replaces the selection
        // FillActerList made.
        m_state.g_lActerIndex = std::clamp<int32_t>(m_state.g_lActerIndex, 1, m_model->Count());
        const int row = m_state.g_lActerIndex - 1;
        SelectRow(row, true);
        // Must come before the photo and the fields are loaded below, because both read the
        // cursor's current record and filling the list has moved it.
        MoveToPosition(PositionOfRow(row));
    }
    busy.reset();
    m_c.ListBActHid->clear();
    m_form.FrameActer->show();
    LoadShownPhoto();
    ShowActerFields();
    PicActFotoScroll_Resize();
    ShowMarkCount(m_lMarkedCount, true);
    ShowMarkCount(m_state.m_pFilmMarks ? MarkedFilmCount(*m_state.m_pFilmMarks) : 0, false);
}

bool PeoplePage::HasPendingEdit() const
{
    // The cursor's own edit mode decides, not g_bActerEdit, so this covers an added record as well
    // as an edited one and turns false as soon as the record is saved or cancelled.
    return m_state.m_rsPeople && m_state.m_rsPeople->EditMode() != RecordCursor::dbEditNone;
}

// Gives the card its resting look while the question is open. KeepPendingEdit reverses all of it
// if the user stays.
void PeoplePage::PreparePendingQuestion()
{
    SetBoxColour(kBoxBrowse);
    m_c.ComActSave->setEnabled(false);
    m_c.ComActPast->setEnabled(false);
    m_c.ComActFotoDel->setEnabled(false);
}

void PeoplePage::SavePendingEdit()
{
    // Runs the same code as the Save button and returns no result, so a caller learns whether the
    // save worked by asking HasPendingEdit afterwards.
    ComActSave_Click();
}

void PeoplePage::CancelPendingEdit()
{
    ComCancelAct_Click();
}

void PeoplePage::KeepPendingEdit()
{
    m_state.g_bActerEdit = true;
    SetStateControls(true);
    m_c.TextActName->setFocus();
}

std::optional<QString> PeoplePage::MarkCountCaption() const
{
    return m_c.LActMarkCount ? std::optional<QString>(m_c.LActMarkCount->text()) : std::nullopt;
}

// Returns true when the caller may leave the card: nothing was pending, the save went through, or
// the changes were dropped. Cancel, or any other answer, puts the card back into editing and
// returns false.
bool PeoplePage::ConfirmLeaveCard()
{
    if (!HasPendingEdit())
        return true;
    PreparePendingQuestion();
    switch (ShowMessage(m_state, kMsgSaveChanges, Dialogs::vbYesNoCancel))
    {
    case Dialogs::vbYes:
        SavePendingEdit();
        // A save that failed has said why; the card stays pending.
        if (HasPendingEdit())
        {
            KeepPendingEdit();
            return false;
        }
        m_state.g_bActerEdit = false;
        return true;
    case Dialogs::vbNo:
        CancelPendingEdit();
        return true;
    default:
        KeepPendingEdit();
        return false;
    }
}

// Returns a 1-based row, 0 when no name contains the text, and -1 when there is no list to search.
// A match in row 4 gives 5, and the -1 of a failed search becomes 0. An empty list is filled
// first, which moves the people cursor.
int32_t PeoplePage::FindActerEntry(const QString &selection)
{
    if (m_model->Count() == 0)
    {
        if (m_state.g_sPeoplePath.isEmpty() || !m_state.m_rsPeople)
            return -1;
        FillActerList();
        if (m_model->Count() == 0)
            return -1;
    }
    return LastRowContaining(*m_model, selection) + 1;
}

void PeoplePage::ChooseActerEntry(int32_t index)
{
    // Only remembers the choice; Build selects the entry when the page is next built. It clamps
    // the index, so a 0 or -1 from FindActerEntry would lead to the first entry.
    m_state.g_lActerIndex = index;
}
