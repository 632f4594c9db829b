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
        button->setFont(QFont());
        QFont font = button->font();
        const int margins = 2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                                 button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
        const auto needed = [&] {
            return button->fontMetrics().horizontalAdvance(button->text()) + margins;
        };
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

FilmsPage::FilmsPage(FrmMain &form) : m_form(form), m_state(form.State())
{
    if (m_form.FrameView->title().isEmpty())
        m_form.FrameView->setTitle(QStringLiteral("Просмотр каталога фильмов (всего "));
    if (m_state.m_sViewCaption.isEmpty())
        m_state.m_sViewCaption = m_form.FrameView->title();
    BuildList();
    BuildPanes();
    BuildFindFrame();
    BuildMenus();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1200);
    m_cScroll = new cScrollBars(this);
    m_cScroll->Create(picScrollBoxV);
    PicFaceV->move(0, 0);
    Connect();
    ConnectActerLink();
    ApplyListColumns();
    AttachListOwner();
}

void FilmsPage::SetPictureViewer(std::unique_ptr<PictureViewer> viewer)
{
    m_viewer = std::move(viewer);
    if (!m_viewer)
        return;
    PictureViewer::Hooks hooks;
    hooks.Timer2Stop = [this] { Timer2->stop(); };
    hooks.Timer2Start = [this] { Timer2->start(); };
    hooks.Moved = [this](int32_t left, int32_t top) {
        g_lShowPicLeft = left;
        g_lShowPicTop = top;
    };
    m_viewer->SetHooks(std::move(hooks));
}

void FilmsPage::SetFilmExporter(std::unique_ptr<FilmExporter> exporter)
{
    m_exporter = std::move(exporter);
    if (!m_exporter)
        return;
    FilmExporter::Hooks hooks;
    hooks.Timer2Stop = [this] { Timer2->stop(); };
    hooks.RestoreCurrentFilm = [this] { RestoreCurrentFilm(); };
    m_exporter->SetHooks(std::move(hooks));
    const auto captions = [this] {
        return FilmExporter::Captions{LblScrShot->text(), LblCover->text(), LblOverView->text()};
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
    ListView = MakeControl<FilmListView>(frame, "ListView", {120, 240, 10335, 4910});
    ListView->SetFilmModel(m_model);
    m_model->SetMarkIcon(MarkIcon());
    ListView->setStyleSheet(QStringLiteral("QTreeView { background: %1; }").arg(Css(kLightYellow)));
    TextItemHid = MakeControl<QLineEdit>(frame, "TextItemHid", {120, 5220, 10335, 285});
    TextItemHid->setStyleSheet(
        QStringLiteral("background: %1; color: %2;").arg(Css(kLightYellow), Css(kDarkBlue)));
}

void FilmsPage::BuildPanes()
{
    QWidget *frame = m_form.FrameView;
    FrameImageHid = MakeControl<QFrame>(frame, "FrameImageHid", {120, 5580, 3360, 2775});
    Image0 = MakeControl<PictureBox>(FrameImageHid, "Image0", {0, 0, 3360, 2775});
    Image0->SetBackColor(kGrey);
    FrFaceAnnotViewHid = MakeControl<QFrame>(frame, "FrFaceAnnotViewHid", {3540, 5580, 4875, 2805});
    picScrollBoxV =
        MakeControl<QAbstractScrollArea>(FrFaceAnnotViewHid, "picScrollBoxV", {0, 0, 4875, 2760});
    picScrollBoxV->setFrameShape(QFrame::NoFrame);
    picScrollBoxV->viewport()->setStyleSheet(QStringLiteral("background: %1;").arg(Css(kGrey)));
    picScrollBoxV->hide();
    PicFaceV =
        MakeControl<PictureBox>(picScrollBoxV->viewport(), "PicFaceV", {360, 240, 2670, 2295});
    PicFaceV->SetBackColor(kGrey);
    PicFaceV->SetAutoSize(true);
    PicTempHid =
        MakeControl<PictureBox>(picScrollBoxV->viewport(), "PicTempHid", {3060, 210, 1275, 1395});
    PicTempHid->hide();
    TextVAnnot = MakeControl<AnnotationPane>(FrFaceAnnotViewHid, "TextVAnnot", {0, 0, 4890, 2775});
    TextVAnnot->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; }").arg(Css(kLightYellow)));
    LblScrShot = MakeControl<QLabel>(frame, "LblScrShot", QStringLiteral("Кадр"));
    LblCover = MakeControl<QLabel>(frame, "LblCover", QStringLiteral("Обложка"));
    LblOverView = MakeControl<QLabel>(frame, "LblOverView", QStringLiteral("Описание"));
    for (QLabel *label : {LblScrShot, LblCover, LblOverView})
        label->hide();
}

void FilmsPage::BuildFindFrame()
{
    QWidget *frame = m_form.FrameView;
    FrFindViewHid = MakeControl<QFrame>(frame, "FrFindViewHid", {8520, 5580, 1935, 2775});
    ComShowAn = MakeControl<QPushButton>(FrFindViewHid, "ComShowAn", {0, 0, 1905, 345},
                                         QStringLiteral("< Показать описание"));
    ComShowAn->hide();
    ComShowFa = MakeControl<QPushButton>(FrFindViewHid, "ComShowFa", {0, 0, 1905, 345},
                                         QStringLiteral("Показать обложку"));
    ComPlay = MakeControl<QPushButton>(FrFindViewHid, "ComPlay", {0, 390, 1905, 345},
                                       QStringLiteral("Посмотреть фильм"));
    ComFilter = MakeControl<QPushButton>(FrFindViewHid, "ComFilter", {0, 780, 1905, 345},
                                         QStringLiteral("Фильтр"));
    FrameSearch = MakeControl<QGroupBox>(FrFindViewHid, "FrameSearch", {0, 1140, 1935, 1635},
                                         QStringLiteral("Поиск по..."));
    CombFind = MakeControl<QComboBox>(FrameSearch, "CombFind", {120, 240, 1695, 315});
    CombFind->setEditable(false);
    const char16_t *items[] = {u"Названию", u"Метке", u"Режиссеру",
                               u"Актеру",   u"Жанру", u"Описанию"};
    for (int n = 0; n < 6; ++n)
        CombFind->addItem(QString::fromUtf16(items[n]), n);
    CombFind->setCurrentIndex(0);
    TextFind = MakeControl<QLineEdit>(FrameSearch, "TextFind", {120, 600, 1695, 285});
    TextFind->setStyleSheet(QStringLiteral("background: white;"));
    ComFind = MakeControl<QPushButton>(FrameSearch, "ComFind", {120, 960, 1665, 285},
                                       QStringLiteral("Начать поиск"));
    ChMarkFindHid = MakeControl<QCheckBox>(FrameSearch, "ChMarkFindHid", {120, 1290, 195, 255});
    ComNext = MakeControl<QPushButton>(FrameSearch, "ComNext", {420, 1260, 1365, 285},
                                       QStringLiteral("Далее"));
}

void FilmsPage::BuildMenus()
{
    QWidget *frame = m_form.FrameView;
    popLVHid = new QMenu(frame);
    popLVHid->setObjectName(QStringLiteral("popLVHid"));
    const auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    mnuPlayM = item(popLVHid, "mnuPlayM", QStringLiteral("Посмотреть"));
    popLVHid->addSeparator()->setObjectName(QStringLiteral("mnu2Hid"));
    mnuEditMov = item(popLVHid, "mnuEditMov", QStringLiteral("Редактировать"));
    mnuAddNewMov = item(popLVHid, "mnuAddNewMov", QStringLiteral("Добавить новый"));
    popLVHid->addSeparator()->setObjectName(QStringLiteral("mnu1Hid"));
    mnuCopyLV = item(popLVHid, "mnuCopyLV", QStringLiteral("Экспорт текста в буфер обмена"));
    mnuHTML = item(popLVHid, "mnuHTML", QStringLiteral("Экспорт в HTML"));
    mnuCSV = item(popLVHid, "mnuCSV", QStringLiteral("Экспорт в CSV"));
    mnuImportCSV = item(popLVHid, "mnuImportCSV", QStringLiteral("Импорт из CSV..."));
    mnuImportFrom = item(popLVHid, "mnuImportFrom", QStringLiteral("Импорт из..."));
    mnuExportTellico = item(popLVHid, "mnuExportTellico", QStringLiteral("Экспорт в Tellico..."));
    mnuExportGcstar = item(popLVHid, "mnuExportGcstar", QStringLiteral("Экспорт в GCstar..."));
    mnuStats = item(popLVHid, "mnuStats", QStringLiteral("Статистика..."));
    popFaceHid = new QMenu(frame);
    popFaceHid->setObjectName(QStringLiteral("popFaceHid"));
    mnuFaceFit = item(popFaceHid, "mnuFaceFit", QStringLiteral("Уменьшить вид"));
    mnuFaceFit->setCheckable(true);
    mnuSaveFace = item(popFaceHid, "mnuSaveFace", QStringLiteral("Сохранить обложку как..."));
    mnuCopyFace = item(popFaceHid, "mnuCopyFace", QStringLiteral("Скопировать в буфер обмена"));
}

void FilmsPage::Build(int)
{
    ApplyListFont();
    ClearPanes();
    // Rows that notices kept current need no reading anew.
    const bool rowsKept = m_eListState == ListState::RowsUpdated;
    if (m_state.m_rsCatalog &&
        ((m_state.g_bListDirty && !rowsKept) || m_state.m_rsCatalog->EditMode() != 0))
    {
        ListView->SetMultiSelect(false);
        AddChildItems();
        SetFilterColour(false);
    }
    else if (m_state.m_rsCatalog && m_state.g_bListDirty)
        ShowUpdatedRows();
    m_state.g_bListDirty = false;
    m_eListState = ListState::Shown;
    m_lAddedKey = -1;
    m_state.g_bNewPage = false;
    m_state.g_bMovieOpen = false;
    m_state.g_bEditPage = false;
    SetCaption();
    FitButtonCaptions(FrFindViewHid);
    m_form.FrameView->show();
    if (!m_state.g_bMultiSel && m_state.m_rsCatalog && m_state.m_rsCatalog->EditMode() == 0)
    {
        // Other pages may have moved the cursor; the panes show the list's current film.
        PositionOnRow(m_model->Current());
        ShowCurrentFilm();
        Timer2->start();
    }
}

void FilmsPage::SetCaption()
{
    m_form.FrameView->setTitle(m_state.m_sViewCaption + QLatin1Char(' ') +
                               QString::number(m_model->Count()) + QLatin1Char(')'));
}

void FilmsPage::ApplyListFont()
{
    ListView->setFont(m_state.m_fontLV);
    TextVAnnot->setFont(m_state.m_fontLV);
    m_model->SetListColour(m_state.g_lLVFontColor);
    QPalette p = TextVAnnot->palette();
    p.setColor(QPalette::Text, FilmListModel::ColourOf(m_state.g_lLVFontColor));
    TextVAnnot->setPalette(p);
}

void FilmsPage::TearDown()
{
    Timer2->stop();
}

void FilmsPage::WindowMinimised()
{
    Timer2->stop();
}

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
    ListView->resize(std::max(0, frame->width() - 14), std::max(0, frame->height() - 238));
    TextItemHid->setGeometry(TextItemHid->x(),
                             ListView->y() + ListView->height() + Twips::ToPixelsY(70),
                             ListView->width(), TextItemHid->height());
    const int top = Twips::ToPixelsY(Twips::ToTwipsY(frame->height()) - 2900);
    FrameImageHid->move(FrameImageHid->x(), top);
    FrFaceAnnotViewHid->move(FrFaceAnnotViewHid->x(), top);
    const int findLeft = Twips::ToPixelsX(Twips::ToTwipsX(frame->width()) - 2000);
    FrFindViewHid->move(findLeft, top);
    const int width = Twips::ToPixelsX(Twips::ToTwipsX(findLeft) - 3640);
    FrFaceAnnotViewHid->resize(std::max(0, width), FrFaceAnnotViewHid->height());
    picScrollBoxV->resize(FrFaceAnnotViewHid->size());
    TextVAnnot->resize(FrFaceAnnotViewHid->size());
    if (m_bFaceFit)
        FitCoverToPane();
    else
        picScrollBoxV_Resize();
}

void FilmsPage::Connect()
{
    connect(ListView, &FilmListView::Click, this, &FilmsPage::ListView_Click);
    connect(ListView, &FilmListView::KeyPress, this, &FilmsPage::ListView_KeyPress);
    connect(ListView, &FilmListView::KeyUp, this, &FilmsPage::ListView_KeyUp);
    connect(
        ListView, &FilmListView::MouseDown, this,
        [this](int button, Qt::KeyboardModifiers, QPoint at) { ListView_MouseDown(button, at); });
    connect(ListView, &FilmListView::DblClick, this, &FilmsPage::ListView_DblClick);
    connect(ListView, &FilmListView::ColumnClick, this, &FilmsPage::ListView_ColumnClick);
    connect(&m_form, &FrmMain::ListColumnsChanged, this, &FilmsPage::ApplyListColumns);
    connect(&m_form, &FrmMain::ListMultiSelectOff, this,
            [this] { ListView->SetMultiSelect(false); });
    connect(mnuPlayM, &QAction::triggered, this, &FilmsPage::ComPlay_Click);
    connect(ComPlay, &QPushButton::clicked, this, &FilmsPage::ComPlay_Click);
    connect(mnuEditMov, &QAction::triggered, this, [this] { m_form.ShowPage(PageId::Editor); });
    connect(mnuAddNewMov, &QAction::triggered, this, [this] { m_form.ShowPage(PageId::New); });
    connect(mnuCopyLV, &QAction::triggered, this, &FilmsPage::ExportTextRequested);
    connect(mnuHTML, &QAction::triggered, this, &FilmsPage::ExportHtmlRequested);
    connect(mnuCSV, &QAction::triggered, this, &FilmsPage::ExportCsvRequested);
    connect(mnuImportCSV, &QAction::triggered, this, &FilmsPage::mnuImportCSV_Click);
    connect(mnuImportFrom, &QAction::triggered, this, &FilmsPage::mnuImportFrom_Click);
    connect(mnuExportTellico, &QAction::triggered, this, &FilmsPage::mnuExportTellico_Click);
    connect(mnuExportGcstar, &QAction::triggered, this, &FilmsPage::mnuExportGcstar_Click);
    connect(mnuStats, &QAction::triggered, this, &FilmsPage::mnuStats_Click);
    connect(mnuFaceFit, &QAction::triggered, this, &FilmsPage::mnuFaceFit_Click);
    connect(mnuSaveFace, &QAction::triggered, this, &FilmsPage::mnuSaveFace_Click);
    connect(mnuCopyFace, &QAction::triggered, this, &FilmsPage::mnuCopyFace_Click);
    connect(Timer2, &QTimer::timeout, this, &FilmsPage::Timer2_Timer);
    connect(ComShowFa, &QPushButton::clicked, this, &FilmsPage::ComShowFa_Click);
    connect(ComShowAn, &QPushButton::clicked, this, &FilmsPage::ComShowAn_Click);
    connect(ComFilter, &QPushButton::clicked, this, &FilmsPage::ComFilter_Click);
    connect(ComFind, &QPushButton::clicked, this, &FilmsPage::ComFind_Click);
    connect(TextFind, &QLineEdit::returnPressed, this, &FilmsPage::ComFind_Click);
    connect(ComNext, &QPushButton::clicked, this, &FilmsPage::ComNext_Click);
    connect(CombFind, &QComboBox::activated, this, &FilmsPage::CombFind_Click);
    connect(m_cScroll, &cScrollBars::Change, this, &FilmsPage::m_cScroll_Scroll);
    connect(m_cScroll, &cScrollBars::Scroll, this, &FilmsPage::m_cScroll_Scroll);
    CombFind->installEventFilter(this);
    Image0->installEventFilter(this);
    PicFaceV->installEventFilter(this);
    picScrollBoxV->viewport()->installEventFilter(this);
}
