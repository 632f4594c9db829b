/*
 * Builds the page of the film list with its picture, cover and annotation panes, search box and
 * menus, and keeps it laid out and current. The constructor creates the controls first and wires
 * them afterwards, since the connections take pointers to them. Build readies the page for
 * showing: it reads the list anew or keeps rows already updated, then puts the cursor on the
 * current row, fills the panes and starts Timer2, which TearDown and minimising stop. Export
 * clicks leave as signals, answered by an exporter that is set from outside.
 */
#include "browser/FilmsPage.h"

#include "app/Controls.h"
#include "app/FilmExporter.h"
#include "app/FrmMain.h"
#include "app/PictureFieldBoxes.h"
#include "app/PictureViewer.h"
#include "browser/FilmListModel.h"
#include "browser/FilmListView.h"
#include "browser/FilmsListReceiver.h"
#include "browser/FrmFilter.h"
#include "platform/BgrColor.h"
#include "storage/PictureFields.h"
#include "storage/RecordCursor.h"
#include "widgets/FirstPaintTrace.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace
{

// Colours hold blue in the highest of the three bytes and red in the lowest: 0x00C0FFFF is red
// 255, green 255, blue 192, which Css writes as #ffffc0.
constexpr uint32_t kLightYellow = 0x00C0FFFF;
constexpr uint32_t kDarkBlue = 0x00800000;
constexpr uint32_t kGrey = 0x00808080;

QString Css(uint32_t bgr)
{
    return BgrToQColor(bgr).name();
}

// The annotation pane: text can be selected and scrolled, never typed, and
// the selection stays visible when the pane loses the focus.
class AnnotationPane : public QPlainTextEdit
{
public:
    explicit AnnotationPane(QWidget *parent) : QPlainTextEdit(parent)
    {
        setReadOnly(true);
        // Set after setReadOnly, which replaces the interaction flags with its own choice.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QPalette p = palette();
        p.setColor(QPalette::Inactive, QPalette::Highlight,
                   p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(p);
    }
};

// The buttons keep their given sizes; a caption the language made too long for its
// button is written a little smaller instead of being cut.
void FitButtonCaptions(QWidget *container)
{
    for (QPushButton *button : container->findChildren<QPushButton *>())
    {
        // Back to the inherited font first: a caption shrunk for one language must be able to grow
        // again for a shorter one.
        button->setFont(QFont());
        QFont font = button->font();
        const int margins = 2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                                 button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
        const auto needed = [&] {
            return button->fontMetrics().horizontalAdvance(button->text()) + margins;
        };
        // Goes down half a point at a time and stops at 6 points even if the caption is still too
        // wide, so a 9 point font takes at most six steps. A font sized in pixels reports -1 and
        // is left as it is.
        while (needed() > button->width() && font.pointSizeF() > 6)
        {
            font.setPointSizeF(font.pointSizeF() - 0.5);
            button->setFont(font);
        }
    }
}

// Small icon 1 of the list: a film marked as one of the current person's.
QIcon MarkIcon()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(pixmap);
}

} // namespace

// The order matters: the scroll bars attach to a box that BuildPanes makes, and Connect wires
// controls, menus and Timer2, so all of them must exist by then.
FilmsPage::FilmsPage(FrmMain &form) : m_form(form), m_state(form.State())
{
    m_form.DefaultViewCaption(QStringLiteral("Просмотр каталога фильмов (всего "));
    BuildList();
    BuildPanes();
    BuildFindFrame();
    BuildMenus();
    m_c.Timer2 = new QTimer(this);
    m_c.Timer2->setObjectName(QStringLiteral("Timer2"));
    m_c.Timer2->setInterval(1200);
    m_cScroll = new cScrollBars(this);
    m_cScroll->Create(m_c.picScrollBoxV);
    m_c.PicFaceV->move(0, 0);
    Connect();
    ConnectActerLink();
    ApplyListColumns();
    AttachListOwner();
}

// Takes ownership and destroys any earlier viewer; null just removes it. The hooks hold this page,
// so they must not be called after the page is gone.
void FilmsPage::SetPictureViewer(std::unique_ptr<PictureViewer> viewer)
{
    m_viewer = std::move(viewer);
    if (!m_viewer)
        return;
    PictureViewer::Hooks hooks;
    hooks.Timer2Stop = [this] { m_c.Timer2->stop(); };
    hooks.Timer2Start = [this] { m_c.Timer2->start(); };
    hooks.Moved = [this](int32_t left, int32_t top) {
        g_lShowPicLeft = left;
        g_lShowPicTop = top;
    };
    m_viewer->SetHooks(std::move(hooks));
}

// Takes ownership and gives the exporter its way back to the page: it can stop Timer2 and have the
// current film restored. The menu actions reach it through the three Export signals, which Connect
// forwards.
void FilmsPage::SetFilmExporter(std::unique_ptr<FilmExporter> exporter)
{
    m_exporter = std::move(exporter);
    if (!m_exporter)
        return;
    FilmExporter::Hooks hooks;
    hooks.Timer2Stop = [this] { m_c.Timer2->stop(); };
    hooks.RestoreCurrentFilm = [this] { RestoreCurrentFilm(); };
    m_exporter->SetHooks(std::move(hooks));
    // Read at the moment of the export, so the exporter gets the texts the labels hold then.
    const auto captions = [this] {
        return FilmExporter::Captions{m_c.LblScrShot->text(), m_c.LblCover->text(),
                                      m_c.LblOverView->text()};
    };
    connect(this, &FilmsPage::ExportTextRequested, this, [this] { m_exporter->mnuCopyLV_Click(); });
    connect(this, &FilmsPage::ExportHtmlRequested, this,
            [this, captions] { m_exporter->mnuHTML_Click(captions()); });
    connect(this, &FilmsPage::ExportCsvRequested, this,
            [this, captions] { m_exporter->mnuCSV_Click(captions()); });
}

void FilmsPage::BuildList()
{
    QWidget *frame = m_form.FrameView;
    m_model = new FilmListModel(this);
    m_c.ListView = MakeControl<FilmListView>(frame, "ListView", {120, 240, 10335, 4910});
    m_c.ListView->SetFilmModel(m_model);
    m_model->SetMarkIcon(MarkIcon());
    m_c.ListView->setStyleSheet(
        QStringLiteral("QTreeView { background: %1; }").arg(Css(kLightYellow)));
    m_c.TextItemHid = MakeControl<QLineEdit>(frame, "TextItemHid", {120, 5220, 10335, 285});
    m_c.TextItemHid->setStyleSheet(
        QStringLiteral("background: %1; color: %2;").arg(Css(kLightYellow), Css(kDarkBlue)));
}

// The cover's scroll box and the annotation share one frame and nearly the same rectangle, so only
// one is to be shown at a time. The page starts with the annotation: the scroll box is hidden
// here, and BuildFindFrame hides ComShowAn.
void FilmsPage::BuildPanes()
{
    QWidget *frame = m_form.FrameView;
    m_c.FrameImageHid = MakeControl<QFrame>(frame, "FrameImageHid", {120, 5580, 3360, 2775});
    m_c.Image0 = MakeControl<PictureBox>(m_c.FrameImageHid, "Image0", {0, 0, 3360, 2775});
    m_c.Image0->SetBackColor(kGrey);
    m_c.FrFaceAnnotViewHid =
        MakeControl<QFrame>(frame, "FrFaceAnnotViewHid", {3540, 5580, 4875, 2805});
    m_c.picScrollBoxV = MakeControl<QAbstractScrollArea>(m_c.FrFaceAnnotViewHid, "picScrollBoxV",
                                                         {0, 0, 4875, 2760});
    m_c.picScrollBoxV->setFrameShape(QFrame::NoFrame);
    m_c.picScrollBoxV->viewport()->setStyleSheet(QStringLiteral("background: %1;").arg(Css(kGrey)));
    m_c.picScrollBoxV->hide();
    // A child of the viewport, so the box clips a cover larger than itself and the cover can be
    // scrolled by moving it.
    m_c.PicFaceV =
        MakeControl<PictureBox>(m_c.picScrollBoxV->viewport(), "PicFaceV", {360, 240, 2670, 2295});
    m_c.PicFaceV->SetBackColor(kGrey);
    m_c.PicFaceV->SetAutoSize(true);
    m_c.PicTempHid = MakeControl<PictureBox>(m_c.picScrollBoxV->viewport(), "PicTempHid",
                                             {3060, 210, 1275, 1395});
    m_c.PicTempHid->hide();
    m_c.TextVAnnot =
        MakeControl<AnnotationPane>(m_c.FrFaceAnnotViewHid, "TextVAnnot", {0, 0, 4890, 2775});
    m_c.TextVAnnot->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; }").arg(Css(kLightYellow)));
    // Hidden from the start: their texts are what SetFilmExporter hands to the exporter as
    // captions.
    m_c.LblScrShot = MakeControl<QLabel>(frame, "LblScrShot", QStringLiteral("Кадр"));
    m_c.LblCover = MakeControl<QLabel>(frame, "LblCover", QStringLiteral("Обложка"));
    m_c.LblOverView = MakeControl<QLabel>(frame, "LblOverView", QStringLiteral("Описание"));
    for (QLabel *label : {m_c.LblScrShot, m_c.LblCover, m_c.LblOverView})
        label->hide();
}

void FilmsPage::BuildFindFrame()
{
    QWidget *frame = m_form.FrameView;
    m_c.FrFindViewHid = MakeControl<QFrame>(frame, "FrFindViewHid", {8520, 5580, 1935, 2775});
    // ComShowAn and ComShowFa take the same place, one button for each direction of the switch;
    // the one for the cover is visible first.
    m_c.ComShowAn = MakeControl<QPushButton>(m_c.FrFindViewHid, "ComShowAn", {0, 0, 1905, 345},
                                             QStringLiteral("< Показать описание"));
    m_c.ComShowAn->hide();
    m_c.ComShowFa = MakeControl<QPushButton>(m_c.FrFindViewHid, "ComShowFa", {0, 0, 1905, 345},
                                             QStringLiteral("Показать обложку"));
    m_c.ComPlay = MakeControl<QPushButton>(m_c.FrFindViewHid, "ComPlay", {0, 390, 1905, 345},
                                           QStringLiteral("Посмотреть фильм"));
    m_c.ComFilter = MakeControl<QPushButton>(m_c.FrFindViewHid, "ComFilter", {0, 780, 1905, 345},
                                             QStringLiteral("Фильтр"));
    m_c.FrameSearch = MakeControl<QGroupBox>(m_c.FrFindViewHid, "FrameSearch",
                                             {0, 1140, 1935, 1635}, QStringLiteral("Поиск по..."));
    m_c.CombFind = MakeControl<QComboBox>(m_c.FrameSearch, "CombFind", {120, 240, 1695, 315});
    m_c.CombFind->setEditable(false);
    const char16_t *items[] = {u"Названию", u"Метке", u"Режиссеру",
                               u"Актеру",   u"Жанру", u"Описанию"};
    // Each item keeps its field number 0 to 5 as data, so the number does not hang on a caption.
    // The bound must equal the length of items.
    for (int n = 0; n < 6; ++n)
        m_c.CombFind->addItem(QString::fromUtf16(items[n]), n);
    m_c.CombFind->setCurrentIndex(0);
    m_c.TextFind = MakeControl<QLineEdit>(m_c.FrameSearch, "TextFind", {120, 600, 1695, 285});
    m_c.TextFind->setStyleSheet(QStringLiteral("background: white;"));
    m_c.ComFind = MakeControl<QPushButton>(m_c.FrameSearch, "ComFind", {120, 960, 1665, 285},
                                           QStringLiteral("Начать поиск"));
    m_c.ChMarkFindHid =
        MakeControl<QCheckBox>(m_c.FrameSearch, "ChMarkFindHid", {120, 1290, 195, 255});
    m_c.ComNext = MakeControl<QPushButton>(m_c.FrameSearch, "ComNext", {420, 1260, 1365, 285},
                                           QStringLiteral("Далее"));
}

void FilmsPage::BuildMenus()
{
    QWidget *frame = m_form.FrameView;
    m_c.popLVHid = new QMenu(frame);
    m_c.popLVHid->setObjectName(QStringLiteral("popLVHid"));
    const auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    m_c.mnuPlayM = item(m_c.popLVHid, "mnuPlayM", QStringLiteral("Посмотреть"));
    m_c.popLVHid->addSeparator()->setObjectName(QStringLiteral("mnu2Hid"));
    m_c.mnuEditMov = item(m_c.popLVHid, "mnuEditMov", QStringLiteral("Редактировать"));
    m_c.mnuAddNewMov = item(m_c.popLVHid, "mnuAddNewMov", QStringLiteral("Добавить новый"));
    m_c.popLVHid->addSeparator()->setObjectName(QStringLiteral("mnu1Hid"));
    m_c.mnuCopyLV =
        item(m_c.popLVHid, "mnuCopyLV", QStringLiteral("Экспорт текста в буфер обмена"));
    m_c.mnuHTML = item(m_c.popLVHid, "mnuHTML", QStringLiteral("Экспорт в HTML"));
    m_c.mnuCSV = item(m_c.popLVHid, "mnuCSV", QStringLiteral("Экспорт в CSV"));
    m_c.mnuImportCSV = item(m_c.popLVHid, "mnuImportCSV", QStringLiteral("Импорт из CSV..."));
    m_c.mnuImportFrom = item(m_c.popLVHid, "mnuImportFrom", QStringLiteral("Импорт из..."));
    m_c.mnuExportTellico =
        item(m_c.popLVHid, "mnuExportTellico", QStringLiteral("Экспорт в Tellico..."));
    m_c.mnuExportGcstar =
        item(m_c.popLVHid, "mnuExportGcstar", QStringLiteral("Экспорт в GCstar..."));
    m_c.mnuStats = item(m_c.popLVHid, "mnuStats", QStringLiteral("Статистика..."));
    m_c.mnuWriteNfo = item(m_c.popLVHid, "mnuWriteNfo", QStringLiteral("Записать NFO"));
    BuildDiscMenus();
    m_c.popFaceHid = new QMenu(frame);
    m_c.popFaceHid->setObjectName(QStringLiteral("popFaceHid"));
    m_c.mnuFaceFit = item(m_c.popFaceHid, "mnuFaceFit", QStringLiteral("Уменьшить вид"));
    // Qt flips the check mark before triggered is emitted, so the handler finds the new state.
    m_c.mnuFaceFit->setCheckable(true);
    m_c.mnuSaveFace =
        item(m_c.popFaceHid, "mnuSaveFace", QStringLiteral("Сохранить обложку как..."));
    m_c.mnuCopyFace =
        item(m_c.popFaceHid, "mnuCopyFace", QStringLiteral("Скопировать в буфер обмена"));
    BuildLoanControls();
}

void FilmsPage::Build(int)
{
    ApplyListFont();
    ClearPanes();
    // Rows that notices kept current need no reading anew.
    const bool rowsKept = m_eListState == ListState::RowsUpdated;
    // Three outcomes: a dirty list whose rows were not kept, or an open edit, means a full read; a
    // dirty list with its rows kept only has them shown; a clean list stays as it is. An edit mode
    // other than 0 forces the read even when the rows were kept.
    if (m_state.m_rsCatalog &&
        ((m_state.g_bListDirty && !rowsKept) || m_state.m_rsCatalog->EditMode() != 0))
    {
        m_c.ListView->SetMultiSelect(false);
        AddChildItems();
        SetFilterColour(false);
    }
    else if (m_state.m_rsCatalog && m_state.g_bListDirty)
        ShowUpdatedRows();
    m_form.ListShown();
    // Reset only now, because the choice above depends on the state the notices left.
    m_eListState = ListState::Shown;
    m_lAddedKey = -1;
    m_form.SetEditorPages(false, false);
    m_state.g_bMovieOpen = false;
    SetCaption();
    // Repeated at each showing, as the captions may have changed since.
    FitButtonCaptions(m_c.FrFindViewHid);
    ShowOverdueLine();
    m_form.FrameView->show();
    FirstPaintTrace::WatchListPaint(m_c.ListView->viewport(), m_model->Count());
    // With multiple selection on, no catalogue or an edit still open, the panes are not filled and
    // Timer2 is not started here.
    if (!m_state.g_bMultiSel && m_state.m_rsCatalog && m_state.m_rsCatalog->EditMode() == 0)
    {
        // Other pages may have moved the cursor; the panes show the list's current film.
        PositionOnRow(m_model->Current());
        ShowCurrentFilm();
        m_c.Timer2->start();
    }
}

// Ends the caption with the model's row count and a bracket, such as "12)", so it must run again
// whenever the number of rows changes.
void FilmsPage::SetCaption()
{
    m_form.FrameView->setTitle(m_state.m_sViewCaption + QLatin1Char(' ') +
                               QString::number(m_model->Count()) + QLatin1Char(')'));
}

void FilmsPage::ApplyListFont()
{
    m_c.ListView->setFont(m_state.m_fontLV);
    m_c.TextVAnnot->setFont(m_state.m_fontLV);
    m_model->SetListColour(m_state.g_lLVFontColor);
    // The pane's style sheet sets only the background; the text colour goes through a copy of its
    // palette, which leaves the other colours alone.
    QPalette p = m_c.TextVAnnot->palette();
    p.setColor(QPalette::Text, FilmListModel::ColourOf(m_state.g_lLVFontColor));
    m_c.TextVAnnot->setPalette(p);
}

// Ends the ticks while the page is away; Build can start the timer again.
void FilmsPage::TearDown()
{
    m_c.Timer2->stop();
}

void FilmsPage::WindowMinimised()
{
    m_c.Timer2->stop();
}

// The range 0 to 5 must follow the items BuildFindFrame adds.
std::vector<LangComboRule> FilmsPage::LangComboRules() const
{
    // The field chooser: each item carries its field number.
    return {{QStringLiteral("CombFind"), 0, 5, true, true}};
}

void FilmsPage::Shutdown()
{
    UnloadWindows();
    ClearPanes();
}

// The resize rules that name this page's controls; FrmMain has sized FrameView.
void FilmsPage::LayoutPage()
{
    const QWidget *frame = m_form.FrameView;
    // The list takes the whole frame except 14 pixels in width and 238 in height, which leave room
    // for the title, the line under the list and the panes; max keeps a tiny frame from giving a
    // negative size.
    m_c.ListView->resize(std::max(0, frame->width() - 14), std::max(0, frame->height() - 238));
    // Hangs 70 twips under the list, so the list must have its new height first.
    m_c.TextItemHid->setGeometry(m_c.TextItemHid->x(),
                                 m_c.ListView->y() + m_c.ListView->height() + Twips::ToPixelsY(70),
                                 m_c.ListView->width(), m_c.TextItemHid->height());
    // The panes keep their height and stick to the bottom: their top is 2900 twips above the
    // frame's lower edge, against a height of at most 2805 in BuildPanes.
    const int top = Twips::ToPixelsY(Twips::ToTwipsY(frame->height()) - 2900);
    m_c.FrameImageHid->move(m_c.FrameImageHid->x(), top);
    m_c.FrFaceAnnotViewHid->move(m_c.FrFaceAnnotViewHid->x(), top);
    // The right column is 1935 twips wide, so starting 2000 from the edge leaves 65 free.
    const int findLeft = Twips::ToPixelsX(Twips::ToTwipsX(frame->width()) - 2000);
    m_c.FrFindViewHid->move(findLeft, top);
    // The middle pane starts at 3540, so this ends it 100 twips before the right column. In a
    // frame of 12000 twips the column starts at 10000 and the pane is 6360 wide, ending at 9900,
    // apart from rounding to pixels. A narrow frame gives less than zero, which the resize below
    // turns into 0.
    const int width = Twips::ToPixelsX(Twips::ToTwipsX(findLeft) - 3640);
    m_c.FrFaceAnnotViewHid->resize(std::max(0, width), m_c.FrFaceAnnotViewHid->height());
    m_c.picScrollBoxV->resize(m_c.FrFaceAnnotViewHid->size());
    m_c.TextVAnnot->resize(m_c.FrFaceAnnotViewHid->size());
    if (m_bFaceFit)
        FitCoverToPane();
    else
        picScrollBoxV_Resize();
    LayOutOverdueLine();
}

// Wires the controls once, from the constructor; a second call would make the handlers run twice
// per signal.
void FilmsPage::Connect()
{
    connect(m_c.ListView, &FilmListView::Click, this, &FilmsPage::ListView_Click);
    connect(m_c.ListView, &FilmListView::KeyPress, this, &FilmsPage::ListView_KeyPress);
    connect(m_c.ListView, &FilmListView::KeyUp, this, &FilmsPage::ListView_KeyUp);
    connect(
        m_c.ListView, &FilmListView::MouseDown, this,
        [this](int button, Qt::KeyboardModifiers, QPoint at) { ListView_MouseDown(button, at); });
    connect(m_c.ListView, &FilmListView::DblClick, this, &FilmsPage::ListView_DblClick);
    connect(m_c.ListView, &FilmListView::ColumnClick, this, &FilmsPage::ListView_ColumnClick);
    connect(&m_form, &FrmMain::ListColumnsChanged, this, &FilmsPage::ApplyListColumns);
    connect(&m_form, &FrmMain::ListMultiSelectOff, this,
            [this] { m_c.ListView->SetMultiSelect(false); });
    connect(m_c.mnuPlayM, &QAction::triggered, this, &FilmsPage::ComPlay_Click);
    connect(m_c.ComPlay, &QPushButton::clicked, this, &FilmsPage::ComPlay_Click);
    connect(m_c.mnuEditMov, &QAction::triggered, this, [this] { m_form.ShowPage(PageId::Editor); });
    connect(m_c.mnuAddNewMov, &QAction::triggered, this, [this] { m_form.ShowPage(PageId::New); });
    // Signal to signal: the page need not know the exporter here, and until one is set the click
    // exports nothing.
    connect(m_c.mnuCopyLV, &QAction::triggered, this, &FilmsPage::ExportTextRequested);
    connect(m_c.mnuHTML, &QAction::triggered, this, &FilmsPage::ExportHtmlRequested);
    connect(m_c.mnuCSV, &QAction::triggered, this, &FilmsPage::ExportCsvRequested);
    connect(m_c.mnuImportCSV, &QAction::triggered, this, &FilmsPage::mnuImportCSV_Click);
    connect(m_c.mnuImportFrom, &QAction::triggered, this, &FilmsPage::mnuImportFrom_Click);
    connect(m_c.mnuExportTellico, &QAction::triggered, this, &FilmsPage::mnuExportTellico_Click);
    connect(m_c.mnuExportGcstar, &QAction::triggered, this, &FilmsPage::mnuExportGcstar_Click);
    connect(m_c.mnuStats, &QAction::triggered, this, &FilmsPage::mnuStats_Click);
    connect(m_c.mnuWriteNfo, &QAction::triggered, this, &FilmsPage::mnuWriteNfo_Click);
    BuildDiscs();
    connect(m_c.mnuFaceFit, &QAction::triggered, this, &FilmsPage::mnuFaceFit_Click);
    connect(m_c.mnuSaveFace, &QAction::triggered, this, &FilmsPage::mnuSaveFace_Click);
    connect(m_c.mnuCopyFace, &QAction::triggered, this, &FilmsPage::mnuCopyFace_Click);
    connect(m_c.Timer2, &QTimer::timeout, this, &FilmsPage::Timer2_Timer);
    connect(m_c.ComShowFa, &QPushButton::clicked, this, &FilmsPage::ComShowFa_Click);
    connect(m_c.ComShowAn, &QPushButton::clicked, this, &FilmsPage::ComShowAn_Click);
    connect(m_c.ComFilter, &QPushButton::clicked, this, &FilmsPage::ComFilter_Click);
    connect(m_c.ComFind, &QPushButton::clicked, this, &FilmsPage::ComFind_Click);
    connect(m_c.TextFind, &QLineEdit::returnPressed, this, &FilmsPage::ComFind_Click);
    connect(m_c.ComNext, &QPushButton::clicked, this, &FilmsPage::ComNext_Click);
    // Qt emits activated only for the user's choice, also when the same item is picked again;
    // setCurrentIndex in code does not run the handler.
    connect(m_c.CombFind, &QComboBox::activated, this, &FilmsPage::CombFind_Click);
    connect(m_cScroll, &cScrollBars::Change, this, &FilmsPage::m_cScroll_Scroll);
    connect(m_cScroll, &cScrollBars::Scroll, this, &FilmsPage::m_cScroll_Scroll);
    m_c.CombFind->installEventFilter(this);
    m_c.Image0->installEventFilter(this);
    m_c.PicFaceV->installEventFilter(this);
    // A scroll area gets its mouse, wheel and paint events through the viewport, so the filter has
    // to sit there and not on the box itself.
    m_c.picScrollBoxV->viewport()->installEventFilter(this);
}
