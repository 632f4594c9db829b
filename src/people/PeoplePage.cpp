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
    w->setStyleSheet(QStringLiteral("%1 { background: %2; }").arg(selector, Css(bgr)));
}

} // namespace

PeoplePage::PeoplePage(FrmMain &form) : QObject(&form), m_form(form), m_state(form.State())
{
    BuildControls();
    Connect();
    if (m_form.FrameActer->title().isEmpty())
        m_form.FrameActer->setTitle(QString::fromUtf8("Люди кино ("));
    if (m_state.m_sActerCaption.isEmpty())
        m_state.m_sActerCaption = m_form.FrameActer->title();
    if (m_state.m_sMarkCaption.isEmpty())
        m_state.m_sMarkCaption = QString::fromUtf8("Помечено:");
    m_state.m_pActerLink = this;
}

PeoplePage::~PeoplePage()
{
    if (m_state.m_pActerLink == this)
        m_state.m_pActerLink = nullptr;
}

void PeoplePage::BuildControls()
{
    QWidget *frame = m_form.FrameActer;
    m_model = new ActerListModel(this);
    LVActer = MakeControl<QTreeView>(frame, "LVActer", {120, 210, 4335, 6405});
    LVActer->setModel(m_model);
    LVActer->setRootIsDecorated(false);
    LVActer->setItemsExpandable(false);
    LVActer->setUniformRowHeights(true);
    LVActer->setHeaderHidden(true);
    LVActer->setSelectionMode(QAbstractItemView::SingleSelection);
    LVActer->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVActer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVActer->header()->setStretchLastSection(false);
    LVActer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextSearchLVActTypeHid =
        MakeControl<QLineEdit>(frame, "TextSearchLVActTypeHid", {120, 6660, 4335, 285});
    LActMarkHelp = Label(frame, "LActMarkHelp", "Выделите имена для поиска в каталоге", 240, 7020);
    LActMarkHelp->setWordWrap(true);
    LActMarkHelp->setGeometry(Twips::Rect(240, 7020, 1740, 585));
    ListBActHid = MakeControl<QListWidget>(frame, "ListBActHid", {2040, 7020, 2415, 840});
    ListBActHid->setSelectionMode(QAbstractItemView::MultiSelection);
    LActMarkCount = MakeControl<QLabel>(frame, "LActMarkCount", {120, 7620, 1860, 255});
    LActMarkCount->setText(QString::fromUtf8("Помечено: 0"));
    LActMarkCount->setAlignment(Qt::AlignCenter);
    ComSelMovIcon = Button(frame, "ComSelMovIcon", "Показать в каталоге фильмы с участием",
                           {120, 7920, 4335, 375});
    ComSelMovIcon->setEnabled(false);

    LFoto = Label(frame, "LFoto", "Фото", 4500, 0);
    PicActFotoScroll =
        MakeControl<QAbstractScrollArea>(frame, "PicActFotoScroll", {4560, 240, 3975, 3735});
    PicActFotoScroll->viewport()->setStyleSheet(
        QStringLiteral("background: %1;").arg(Css(kPhotoGrey)));
    PicActFoto = MakeControl<PictureBox>(PicActFotoScroll->viewport(), "PicActFoto");
    PicActFoto->setGeometry(0, 0, 1, 1);
    PicActFoto->SetBackColor(kPhotoGrey);
    PicActFoto->SetAutoSize(true);
    PicTempHid = MakeControl<PictureBox>(frame, "PicTempHid");
    PicTempHid->setGeometry(0, 0, 1, 1);
    PicTempHid->hide();
    ma_cScroll = new cScrollBars(this);
    ma_cScroll->Create(PicActFotoScroll);

    LActName = Label(frame, "LActName", "Имя (рус/eng)", 4560, 4080);
    TextActName = MakeControl<QLineEdit>(frame, "TextActName", {4560, 4320, 5895, 285});
    TextActName->setMaxLength(100);
    LActBio = Label(frame, "LActBio", "Биография", 4560, 4680);
    TextActBio = MakeControl<QPlainTextEdit>(frame, "TextActBio", {4560, 4920, 5895, 3375});
    TextActBio->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetBoxColour(kBoxBrowse);
    SetBoxesEditable(false);

    ComAddAct = Button(frame, "ComAddAct", "Добавить", {8760, 240, 1575, 375});
    ComActEdit = Button(frame, "ComActEdit", "Редактировать", {8760, 720, 1575, 375});
    ComActSave = Button(frame, "ComActSave", "Сохранить", {8760, 1200, 1575, 375});
    FrameFoto = MakeControl<QGroupBox>(frame, "FrameFoto", {8640, 1680, 1815, 1335});
    FrameFoto->setTitle(QString::fromUtf8("Фото"));
    ComActPast = Button(FrameFoto, "ComActPast", "Вставить из буфера обмена",
                        {120, 240, 1575, 495});
    ComActPast->setToolTip(QString::fromUtf8("Вставить фото из буфера обмена"));
    ComActFotoDel = Button(FrameFoto, "ComActFotoDel", "Удалить фото", {120, 840, 1575, 375});
    ComActDel = Button(frame, "ComActDel", "Удалить", {8760, 3210, 1575, 375});
    ComCancelAct = Button(frame, "ComCancelAct", "Отмена", {8760, 3750, 1575, 375});
    ComCancelAct->setEnabled(false);
    SetSaveColour(false);

    popActHid = new QMenu(&m_form);
    popActHid->setObjectName(QStringLiteral("popActHid"));
    mnuSaveFoto = popActHid->addAction(QString::fromUtf8("Сохранить фото как..."));
    mnuSaveFoto->setObjectName(QStringLiteral("mnuSaveFoto"));
    mnuCopyFoto = popActHid->addAction(QString::fromUtf8("Скопировать в буфер"));
    mnuCopyFoto->setObjectName(QStringLiteral("mnuCopyFoto"));
}

void PeoplePage::Connect()
{
    connect(LVActer->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (m_bQuietSelect || !current.isValid())
                    return;
                m_bPickedByPress = true;
                PickEntry(current.row(), previous.isValid() ? previous.row() : -1);
            });
    // A click on the entry already selected picks it again.
    connect(LVActer, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (!m_bPickedByPress && index.isValid())
            PickEntry(index.row(), index.row());
        m_bPickedByPress = false;
    });
    connect(TextSearchLVActTypeHid, &QLineEdit::textChanged, this,
            &PeoplePage::TextSearchLVActTypeHid_Change);
    connect(ListBActHid, &QListWidget::itemSelectionChanged, this, &PeoplePage::ListBActHid_Click);
    connect(ComSelMovIcon, &QPushButton::clicked, this, &PeoplePage::ComSelMovIcon_Click);
    connect(ComAddAct, &QPushButton::clicked, this, &PeoplePage::ComAddAct_Click);
    connect(ComActEdit, &QPushButton::clicked, this, &PeoplePage::ComActEdit_Click);
    connect(ComActSave, &QPushButton::clicked, this, &PeoplePage::ComActSave_Click);
    connect(ComCancelAct, &QPushButton::clicked, this, &PeoplePage::ComCancelAct_Click);
    connect(ComActDel, &QPushButton::clicked, this, &PeoplePage::ComActDel_Click);
    connect(ComActPast, &QPushButton::clicked, this, &PeoplePage::ComActPast_Click);
    connect(ComActFotoDel, &QPushButton::clicked, this, &PeoplePage::ComActFotoDel_Click);
    connect(PicActFoto, &PictureBox::MouseDown, this,
            [this](int button, int, int, int) { PicActFoto_MouseDown(button); });
    connect(mnuSaveFoto, &QAction::triggered, this, &PeoplePage::mnuSaveFoto_Click);
    connect(mnuCopyFoto, &QAction::triggered, this, &PeoplePage::mnuCopyFoto_Click);
    connect(ma_cScroll, &cScrollBars::Change, this, &PeoplePage::ma_cScroll_Change);
    connect(ma_cScroll, &cScrollBars::Scroll, this, &PeoplePage::ma_cScroll_Change);
    for (QObject *watched : {static_cast<QObject *>(LVActer), static_cast<QObject *>(LVActer->viewport()),
                             static_cast<QObject *>(TextActName),
                             static_cast<QObject *>(TextActBio),
                             static_cast<QObject *>(PicActFotoScroll->viewport())})
        watched->installEventFilter(this);
}

bool PeoplePage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == TextActName || watched == TextActBio) &&
        (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride))
    {
        // Outside an edit the boxes take no key; Tab still moves on.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (!m_state.g_bActerEdit && key != Qt::Key_Tab && key != Qt::Key_Backtab)
        {
            event->accept();
            return true;
        }
    }
    if (watched == TextActName && type == QEvent::FocusOut)
    {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box or another window taking the focus is no leaving of the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            TextActName_LostFocus();
    }
    if (watched == LVActer && type == QEvent::KeyPress)
    {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        if (key->key() == Qt::Key_Delete)
        {
            LVActer_KeyDown(46);
            return true;
        }
        if (keypad && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma))
        {
            LVActer_KeyDown(110);
            return true;
        }
    }
    if (watched == LVActer->viewport() && type == QEvent::MouseButtonPress)
    {
        m_bPickedByPress = false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = LVActer->indexAt(mouse->position().toPoint());
        // With a card pending the question comes before the list moves its
        // highlight: the list would highlight the clicked entry after a refusal.
        if (HasPendingEdit() && index.isValid() && index.row() != SelectedRow())
        {
            m_bSwallowRelease = true;
            PickEntry(index.row(), SelectedRow());
            return true;
        }
    }
    if (watched == LVActer->viewport() && type == QEvent::MouseButtonRelease && m_bSwallowRelease)
    {
        m_bSwallowRelease = false;
        return true;
    }
    if (watched == PicActFotoScroll->viewport() && type == QEvent::Resize)
        PicActFotoScroll_Resize();
    return QObject::eventFilter(watched, event);
}

// --- state of the controls ---------------------------------------------------

void PeoplePage::SetBoxColour(uint32_t colour)
{
    PaintBack(TextActName, QStringLiteral("QLineEdit"), colour);
    PaintBack(TextActBio, QStringLiteral("QPlainTextEdit"), colour);
}

void PeoplePage::SetBoxesEditable(bool editable)
{
    // Keys are discarded by the filter; this also stops paste and drop by mouse.
    TextActName->setReadOnly(!editable);
    TextActBio->setReadOnly(!editable);
}

void PeoplePage::SetSaveColour(bool pending)
{
    if (pending)
    {
        PaintBack(ComActSave, QStringLiteral("QPushButton"), kSavePending);
        return;
    }
    ComActSave->setProperty("BackColor", QVariant());
    ComActSave->setStyleSheet(QString());
}

// The controls of the Browse state (false) or of the Adding and Editing states.
void PeoplePage::SetStateControls(bool editing)
{
    if (editing)
        SetSaveColour(true);
    SetBoxColour(editing ? kBoxEdit : kBoxBrowse);
    SetBoxesEditable(editing);
    for (QWidget *w : {static_cast<QWidget *>(ComActSave), static_cast<QWidget *>(ComActPast),
                       static_cast<QWidget *>(ComActFotoDel), static_cast<QWidget *>(ComCancelAct)})
        w->setEnabled(editing);
    for (QWidget *w : {static_cast<QWidget *>(ComActEdit), static_cast<QWidget *>(ComActDel),
                       static_cast<QWidget *>(ComAddAct),
                       static_cast<QWidget *>(TextSearchLVActTypeHid)})
        w->setEnabled(!editing);
}

bool PeoplePage::RefusedReadOnlyOrLocked()
{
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
    if (!m_state.m_rsPeople || recPos < 1)
        return false;
    m_state.m_rsPeople->MoveFirst();
    m_state.m_rsPeople->Move(recPos - 1);
    return !m_state.m_rsPeople->IsEOF() && !m_state.m_rsPeople->IsBOF();
}

int32_t PeoplePage::PositionOfRow(int row) const
{
    return (row >= 0 && row < m_model->Count()) ? m_model->Entry(row).recPos : 0;
}

int PeoplePage::SelectedRow() const
{
    const QModelIndex current = LVActer->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PeoplePage::SelectRow(int row, bool scroll)
{
    if (row < 0 || row >= m_model->Count())
        return;
    m_bQuietSelect = true;
    const QModelIndex index = m_model->index(row, 0);
    LVActer->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_bQuietSelect = false;
    if (scroll)
        LVActer->scrollTo(index);
}

void PeoplePage::PickRow(int row)
{
    if (row < 0 || row >= m_model->Count())
        return;
    if (row == SelectedRow())
    {
        // The list reports no change for the entry already selected.
        PickEntry(row, row);
        return;
    }
    LVActer->selectionModel()->setCurrentIndex(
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
        row = m_model->RowOfPosition(picked);
        SelectRow(row, true);
    }
    if (row >= 0)
        LVActer_ItemClick();
}

void PeoplePage::FillActerList()
{
    if (!m_state.m_rsPeople)
        return;
    Hourglass busy;
    LVActer->setUpdatesEnabled(false);
    std::vector<ActerEntry> entries =
        ReadActerEntries(m_state.m_dbPeople.get(), *m_state.m_rsPeople, TextActName->text(), g_lActerPos);
    const int32_t count = static_cast<int32_t>(entries.size());
    g_lActerPos = std::clamp<int32_t>(g_lActerPos, 1, std::max<int32_t>(1, count));
    m_model->Rebuild(std::move(entries));
    SelectRow(m_model->RowOfPosition(g_lActerPos), false);
    LVActer->setUpdatesEnabled(true);
    m_form.FrameActer->setTitle(m_state.m_sActerCaption + QString::number(count) + QLatin1Char(')'));
}

void PeoplePage::ShowActerFields()
{
    if (!m_state.m_rsPeople)
        return;
    TextActName->setText(ActerFieldText(*m_state.m_rsPeople, QStringLiteral("Name")));
    TextActBio->setPlainText(ActerFieldText(*m_state.m_rsPeople, QStringLiteral("Bio")));
}

void PeoplePage::StoreActerFields()
{
    m_state.m_rsPeople->SetField(QStringLiteral("Name"), TextActName->text());
    m_state.m_rsPeople->SetField(QStringLiteral("Bio"), TextActBio->toPlainText());
}

void PeoplePage::PicActFotoScroll_Resize()
{
    if (!ma_cScroll)
        return;
    // Showing a bar narrows the viewport; fit again until it keeps its size.
    for (int pass = 0; pass < 3; ++pass)
    {
        const QSize before = PicActFotoScroll->viewport()->size();
        const QSize inner = before;
        struct Axis
        {
            int bar;
            int pictureTwips;
            int innerTwips;
            double perPixel;
        };
        const Axis axes[] = {{cScrollBars::efsVertical, Twips::ToTwipsY(PicActFoto->height()),
                              Twips::ToTwipsY(inner.height()), Twips::PerPixelY()},
                             {cScrollBars::efsHorizontal, Twips::ToTwipsX(PicActFoto->width()),
                              Twips::ToTwipsX(inner.width()), Twips::PerPixelX()}};
        for (const Axis &axis : axes)
        {
            const int perPixel = std::max(1, static_cast<int>(std::lround(axis.perPixel)));
            const ScrollAxisFit fit = FitScrollAxis(axis.pictureTwips, axis.innerTwips, perPixel);
            if (!fit.visible)
            {
                ma_cScroll->SetValue(axis.bar, 0);
                ma_cScroll->SetVisible(axis.bar, false);
                if (axis.bar == cScrollBars::efsVertical)
                    PicActFoto->move(PicActFoto->x(), 0);
                else
                    PicActFoto->move(0, PicActFoto->y());
                continue;
            }
            ma_cScroll->SetMax(axis.bar, fit.max);
            ma_cScroll->SetLargeChange(axis.bar, fit.largeChange);
            ma_cScroll->SetVisible(axis.bar, true);
        }
        if (PicActFotoScroll->viewport()->size() == before)
            break;
    }
}

void PeoplePage::ma_cScroll_Change(int bar)
{
    // Values are whole pixels of overflow: value x twips per pixel in twips.
    const int value = ma_cScroll->Value(bar);
    if (bar == cScrollBars::efsVertical)
        PicActFoto->move(PicActFoto->x(), -value);
    else
        PicActFoto->move(-value, PicActFoto->y());
}

// --- photo ------------------------------------------------------------------

bool PeoplePage::ReadActerPhoto()
{
    PictureFieldHost host{m_state, *PicTempHid, m_state.g_lJpegQuality, m_bNoCover};
    return ShowPictureField(host, *PicActFoto, kPicturePeople, 2);
}

bool PeoplePage::WriteActerPhoto(QString *error)
{
    PictureFieldHost host{m_state, *PicTempHid, m_state.g_lJpegQuality, m_bNoCover};
    const Status stored = StorePictureField(host, *PicActFoto, kPicturePeople, 2);
    if (stored)
        return true;
    if (error)
        *error = stored.error;
    return false;
}

void PeoplePage::ClearPhoto()
{
    PicActFoto->RemovePicture();
    PicActFoto->SizeTo(1, 1);
}

void PeoplePage::LoadShownPhoto()
{
    ClearPhoto();
    if (m_state.m_rsPeople && ReadActerPhoto())
        PicActFoto->Commit();
    PicActFoto->Refresh();
}

// --- page -------------------------------------------------------------------

void PeoplePage::ShowMarkCount(int32_t count, bool signBlank)
{
    LActMarkCount->setText(MarkCountText(m_state.m_sMarkCaption, count, signBlank));
}

void PeoplePage::Build(int /*number*/)
{
    std::optional<Hourglass> busy;
    busy.emplace();
    ComActSave->setEnabled(false);
    ComActPast->setEnabled(false);
    ComActFotoDel->setEnabled(false);
    m_state.g_bNewPage = false;
    m_state.g_bEditPage = false;
    if (!m_state.m_rsCatalog || m_state.g_sCatalogPath.isEmpty())
        ComSelMovIcon->setEnabled(false);
    LVActer->setColumnWidth(0, LVActer->width() - Twips::ToPixelsX(70));
    LVActer->setColumnWidth(1, Twips::ToPixelsX(600));
    FillActerList();
    if (m_model->Count() > 0)
    {
        m_state.g_lActerIndex = std::clamp<int32_t>(m_state.g_lActerIndex, 1, m_model->Count());
        const int row = m_state.g_lActerIndex - 1;
        SelectRow(row, true);
        MoveToPosition(PositionOfRow(row));
    }
    busy.reset();
    ListBActHid->clear();
    m_form.FrameActer->show();
    LoadShownPhoto();
    ShowActerFields();
    PicActFotoScroll_Resize();
    ShowMarkCount(m_lMarkedCount, true);
    ShowMarkCount(m_state.m_pFilmMarks ? MarkedFilmCount(*m_state.m_pFilmMarks) : 0, false);
}

bool PeoplePage::HasPendingEdit() const
{
    return m_state.m_rsPeople && m_state.m_rsPeople->EditMode() != RecordCursor::dbEditNone;
}

void PeoplePage::PreparePendingQuestion()
{
    SetBoxColour(kBoxBrowse);
    ComActSave->setEnabled(false);
    ComActPast->setEnabled(false);
    ComActFotoDel->setEnabled(false);
}

void PeoplePage::SavePendingEdit()
{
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
    TextActName->setFocus();
}

std::optional<QString> PeoplePage::MarkCountCaption() const
{
    return LActMarkCount ? std::optional<QString>(LActMarkCount->text()) : std::nullopt;
}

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
