// The controls of FrameAdd with their captions, limits and places (twips).
#include "editor/EditorPage.h"

#include "app/Controls.h"
#include "app/FrmMain.h"
#include "editor/BackColour.h"
#include "editor/CoverCanvas.h"
#include "editor/PictureButton.h"
#include "editor/TrackBar.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <limits>

namespace
{

// Creates the editor page's widgets once and leaves their pointers in m_c, where the page's other
// methods find them. BuildControls runs four steps; the capture step has to come before the cover
// and button steps, because those go on to change controls it made. Most signals are connected
// elsewhere, in methods such as ConnectCaptureHandlers, and only a few buttons and the Esc key are
// wired here. Positions are relative to the parent, at 15 twips to a pixel (3360 twips are 224
// pixels), so a control placed inside a picture box counts from that box's corner.
constexpr int kNoLimit = std::numeric_limits<int>::max();

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, int x, int y,
                  int w = 1020)
{
    return MakeControl<QLabel>(parent, name, {x, y, w, 315}, caption);
}

// The limit counts characters and also cuts text set by code, so a longer value put into the box
// later is shortened without notice.
QLineEdit *MakeText(QWidget *parent, const char *name, int maxLength, int x, int y, int w)
{
    QLineEdit *box = MakeControl<QLineEdit>(parent, name, {x, y, w, 315});
    box->setMaxLength(maxLength);
    box->setContextMenuPolicy(Qt::DefaultContextMenu);
    return box;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, int x, int y,
                        int w, int h = 375)
{
    auto *button = MakeControl<QPushButton>(parent, name, {x, y, w, h}, caption);
    // Tab reaches the button but a mouse click does not move the focus, so the field being edited
    // keeps it while the button is clicked.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The captions are narrow literals holding UTF-8 bytes, so the source has to stay UTF-8 for them
// to decode properly.
QString Ru(const char *text)
{
    return QString::fromUtf8(text);
}

// Below the frame's caption.
constexpr int kTop = 300;
// Field column: labels at 120, boxes from 1170 to 4950.
constexpr int kLabelX = 120;
constexpr int kBoxX = 1170;
// The right edge is 1170 + 3780 = 4950; the narrower controls that share a row are sized to end
// there too.
constexpr int kBoxW = 3780;
// Preview column and cover column.
constexpr int kMovieX = 5100;
constexpr int kCoverX = 8580;
// Screenshot row.
constexpr int kShotButtonsY = 5415;
// The shot buttons are 375 high and end at 5415 + 375 = 5790, one pixel above the pictures.
constexpr int kShotY = 5805;
// A picture is 3360 wide, which leaves a gap of 135: the three slots start at 120, 3615 and 7110.
constexpr int kShotStep = 3495;

} // namespace

// FrameAdd must already exist, since it is the parent of nearly everything made below.
void EditorPage::BuildControls()
{
    m_c.FrameAdd->setTitle(Ru("Редактор"));
    BuildFieldControls();
    BuildCaptureControls();
    BuildCoverControls();
    BuildButtons();
}

void EditorPage::BuildFieldControls()
{
    QWidget *f = m_c.FrameAdd;
    // Rows follow each other every 360 twips: a box of 315 and a gap of 45.
    m_c.Labels[0] = MakeLabel(f, "LMName", Ru("Название"), kLabelX, 300);
    m_c.TextMName = MakeText(f, "TextMName", 255, kBoxX, 300, kBoxW);
    m_c.Labels[1] = MakeLabel(f, "LLabel", Ru("Метка"), kLabelX, 660);
    m_c.TextLabel = MakeText(f, "TextLabel", 100, kBoxX, 660, kBoxW);
    m_c.Labels[2] = MakeLabel(f, "LGenre", Ru("Жанр"), kLabelX, 1020);
    m_c.TextGenre = MakeText(f, "TextGenre", 100, kBoxX, 1020, kBoxW);
    m_c.ComboGenre = MakeControl<QComboBox>(f, "ComboGenre", {kBoxX, 1380, 3330, 315});
    m_c.ComboGenre->setEditable(false);
    // Starts 15 higher and is 30 taller than the genre list, so both are centred on the same line;
    // it fills the 390 twips left at the end of the row.
    m_c.ComPlusHid = MakeButton(f, "ComPlusHid", QStringLiteral("+"), 4560, 1365, 390, 345);
    m_c.Labels[3] = MakeLabel(f, "LCountry", Ru("Страна"), kLabelX, 1740);
    m_c.ComboCountry = MakeControl<QComboBox>(f, "ComboCountry", {kBoxX, 1740, kBoxW, 315});
    // Has to come before lineEdit() is used below: a combo box that is not editable returns null
    // there.
    m_c.ComboCountry->setEditable(true);
    // A typed country stays in the edit field and is not added to the list when Enter is pressed.
    m_c.ComboCountry->setInsertPolicy(QComboBox::NoInsert);
    // The column is 50 characters wide; a longer country could never be saved.
    m_c.ComboCountry->lineEdit()->setMaxLength(kCountryWidth);
    m_c.Labels[4] = MakeLabel(f, "LYear", Ru("Год..."), kLabelX, 2100);
    m_c.TextYear = MakeText(f, "TextYear", 20, kBoxX, 2100, 1500);
    // The year and the disc count share a row: the year box ends at 2670, this label runs from
    // 2790 to 3750, and the count box ends at 4950.
    m_c.Labels[5] = MakeLabel(f, "LNcd", Ru("Дисков.."), 2790, 2100, 960);
    m_c.TextCDN = MakeText(f, "TextCDN", 10, 3750, 2100, 1200);
    m_c.Labels[6] = MakeLabel(f, "LRes", Ru("Режиссер"), kLabelX, 2460);
    m_c.TextAuthor = MakeText(f, "TextAuthor", 100, kBoxX, 2460, kBoxW);
    m_c.Labels[7] = MakeLabel(f, "LAct", Ru("В ролях"), kLabelX, 2820);
    // Replaces the 32767 characters a QLineEdit allows by default, so a long cast is not cut.
    m_c.TextRole = MakeText(f, "TextRole", kNoLimit, kBoxX, 2820, kBoxW);
    m_c.Labels[8] = MakeLabel(f, "LUser", Ru("Должник"), kLabelX, 3180);
    // The borrower's box leaves room for the lend button at its end.
    m_c.TextUser = MakeText(f, "TextUser", 255, kBoxX, 3180, kBoxW - 1290);
    m_c.ComLend =
        MakeButton(f, "ComLend", Ru("Выдать..."), kBoxX + kBoxW - 1230, 3165, 1230, 315);
    connect(m_c.ComLend, &QPushButton::clicked, this, &EditorPage::ComLend_Click);
    // textChanged fires for typing and for text set by code alike, so the button also follows a
    // record being loaded into the box.
    connect(m_c.TextUser, &QLineEdit::textChanged, this, &EditorPage::ShowLendButton);
    connect(&m_form, &FrmMain::PackApplied, this, &EditorPage::ShowLendButton);
    m_c.Labels[9] = MakeLabel(f, "LFile", Ru("Файл"), kLabelX, 3540);
    m_c.TextFileName = MakeText(f, "TextFileName", 255, kBoxX, 3540, kBoxW);
    m_c.Labels[10] = MakeLabel(f, "LAnnot", Ru("Описание"), kLabelX, 3900);
    m_c.TextAnnotation =
        MakeControl<QPlainTextEdit>(f, "TextAnnotation", {kLabelX, 4230, 4830, 1170});
    // Tab moves on to the next control instead of putting a tab character into the description.
    m_c.TextAnnotation->setTabChangesFocus(true);
    for (QComboBox *combo : {m_c.ComboGenre, m_c.ComboCountry})
        combo->installEventFilter(this);
    // The drop-down list is a widget of its own; a filter on the combo box does not see its
    // events. The same holds for the combo's line edit below.
    m_c.ComboCountry->view()->installEventFilter(this);
    m_c.TextAnnotation->installEventFilter(this);
    // ComboCountry is in the loop above as well. Qt keeps a filter object once per widget, so its
    // events still arrive a single time.
    for (QWidget *w :
         {static_cast<QWidget *>(m_c.TextMName), static_cast<QWidget *>(m_c.TextLabel),
          static_cast<QWidget *>(m_c.ComboCountry), static_cast<QWidget *>(m_c.TextYear),
          static_cast<QWidget *>(m_c.TextAuthor), static_cast<QWidget *>(m_c.TextRole)})
        w->installEventFilter(this);
    m_c.ComboCountry->lineEdit()->installEventFilter(this);
}

void EditorPage::BuildCaptureControls()
{
    QWidget *f = m_c.FrameAdd;
    m_c.movie = MakeControl<PictureBox>(f, "movie", {kMovieX, kTop, 3360, 2520});

    // A right click then emits customContextMenuRequested, which ConnectCaptureHandlers passes to
    // ShowMovieMenu.
    m_c.movie->setContextMenuPolicy(Qt::CustomContextMenu);
    // The preview is at most 224 x 168 pixels (2520 twips high): the sliders
    // follow right below it.
    m_c.Labels[11] = MakeLabel(f, "LSliders", Ru("Перемотка (грубо / точно)"), kMovieX, 2880, 3420);
    // MakeLabel gives a height of 315, which would reach 3195 and overlap the slider at 3120; 240
    // ends exactly at the slider.
    m_c.Labels[11]->resize(m_c.Labels[11]->width(), Twips::ToPixelsY(240));
    m_c.Position = MakeControl<TrackBar>(f, "Position", {kMovieX, 3120, 3060, 375});
    m_c.PositionP = MakeControl<TrackBar>(f, "PositionP", {kMovieX, 3495, 3060, 375});
    m_c.ChLockFHid = MakeControl<QCheckBox>(f, "ChLockFHid", {8220, 3150, 300, 315});
    m_c.ChLockSHid = MakeControl<QCheckBox>(f, "ChLockSHid", {8220, 3525, 300, 315});
    // Dragging the coarse slider decodes no frames until it is released, while the fine slider
    // redraws the preview as it moves. Position_Scroll and PositionP_Scroll read these boxes.
    m_c.ChLockFHid->setChecked(false);
    m_c.ChLockSHid->setChecked(true);
    m_c.ChLockFHid->setToolTip(Ru("Показывать кадр при перемещении"));
    m_c.ChLockSHid->setToolTip(m_c.ChLockFHid->toolTip());
    m_c.ComKeyPrev = MakeButton(f, "ComKeyPrev", QStringLiteral("<<"), kMovieX, 3915, 435);
    m_c.ComKeyNext = MakeButton(f, "ComKeyNext", QStringLiteral(">>"), 5565, 3915, 435);
    m_c.ComKeyPrev->setToolTip(Ru("Предыдущий ключевой кадр"));
    m_c.ComKeyNext->setToolTip(Ru("Следующий ключевой кадр"));
    // A row of its own: the caption needs the column's whole width.
    m_c.ComAutoScrShots =
        MakeButton(f, "ComAutoScrShots", Ru("сделать случайные снимки"), kMovieX, 4320, 3420);
    m_c.ComAutoScrShots->setToolTip(Ru("Три случайных снимка из начала, середины и конца фильма"));
    for (int n = 0; n < 3; ++n)
    {
        const int x = kLabelX + n * kShotStep;
        // The three buttons share one object name; the handlers tell them apart by the index bound
        // in ConnectCaptureHandlers.
        m_c.ComCap[size_t(n)] = MakeButton(f, "ComCap", Ru("Снять"), x, kShotButtonsY, 1620);
        m_c.ComCap[size_t(n)]->setToolTip(Ru("Сделать снимок текущего кадра"));
        // Two buttons of 1620 with 120 between them make 3360, the width of the picture below.
        m_c.ComRND[size_t(n)] = MakeButton(f, "ComRND", Ru("Авто"), x + 1740, kShotButtonsY, 1620);
        m_c.ComRND[size_t(n)]->setToolTip(Ru("Случайный кадр для этого снимка"));
        static const char *const kShotNames[] = {"PicSS1", "PicSS2", "PicSS3"};
        static const char *const kBigNames[] = {"PicSS1Big", "PicSS2Big", "PicSS3Big"};
        PictureBox *shot = MakeControl<PictureBox>(f, kShotNames[n], {x, kShotY, 3360, 2520});
        shot->SetAutoSize(true);
        m_c.PicSS[size_t(n)] = shot;
        // Stays hidden and only holds pixels: DrawShotBig resizes it to the decoded frame when
        // full-size shots are to be kept.
        PictureBox *big = MakeControl<PictureBox>(f, kBigNames[n], {x, kShotY, 3360, 2520});
        big->hide();
        big->SetAutoSize(true);
        m_c.PicSSBig[size_t(n)] = big;
        // A child of the picture box, so it moves and hides together with it.
        m_c.ComX[size_t(n)] = MakeButton(shot, "ComX", QStringLiteral("X"), 0, 0, 255, 255);
        shot->installEventFilter(this);
    }
    // Inside the window's tree, where the language pack finds the items.
    m_c.popMovieHid = new QMenu(m_c.FrameAdd);
    m_c.popMovieHid->setObjectName(QStringLiteral("popMovieHid"));
    m_c.mnuMovieSaveFrame = m_c.popMovieHid->addAction(Ru("Сохранить кадр как..."));
    m_c.mnuMovieSaveFrame->setObjectName(QStringLiteral("mnuMovieSaveFrame"));
    m_c.mnuMovieCopyClip = m_c.popMovieHid->addAction(Ru("Поместить кадр в буфер обмена"));
    m_c.mnuMovieCopyClip->setObjectName(QStringLiteral("mnuMovieCopyClip"));
}

void EditorPage::BuildCoverControls()
{
    m_c.picCanvas =
        MakeControl<CoverCanvas>(m_c.FrameAdd, "picCanvas", {kCoverX, kTop, 1935, 2445});
    m_c.picCanvas->Cls();
    // Keeps the whole cover out of sight; picCanvas, in the same place, shows the part that fits.
    m_c.PicFrontFace =
        MakeControl<PictureBox>(m_c.FrameAdd, "PicFrontFace", {kCoverX, kTop, 1935, 2445});
    m_c.PicFrontFace->hide();
    m_c.PicTempHid =
        MakeControl<PictureBox>(m_c.FrameAdd, "PicTempHid", {kCoverX, kTop, 1935, 2445});
    m_c.PicTempHid->hide();
    // Sits in the canvas's top right corner (1935 - 495 = 1440), clear of the X button in the top
    // left.
    m_c.ComFrontFace =
        MakeControl<PictureButton>(m_c.picCanvas, "ComFrontFace", {1935 - 495, 0, 495, 495});
    m_c.ComFrontFace->setText(Ru("Вставить"));
    m_c.ComFrontFace->setFocusPolicy(Qt::TabFocus);
    m_c.ComFrontFace->setIcon(PasteIcon(m_c.ComFrontFace->height() - 8));
    m_c.ComFrontFace->setIconSize(
        QSize(m_c.ComFrontFace->height() - 8, m_c.ComFrontFace->height() - 8));
    m_c.ComFrontFace->setToolTip(Ru("Вставить обложку из буфера обмена"));
    // Slot 3 means the cover: ComX_Click treats indexes below 3 as screenshots and this one as the
    // cover picture.
    m_c.ComX[3] = MakeButton(m_c.picCanvas, "ComX", QStringLiteral("X"), 0, 0, 255, 255);
    // Touches all four buttons, and the first three come from BuildCaptureControls; before that
    // step their pointers would not be set.
    for (QPushButton *x : m_c.ComX)
        x->setToolTip(Ru("Убрать картинку"));
}

void EditorPage::BuildButtons()
{
    QWidget *f = m_c.FrameAdd;
    m_c.ComOpen = MakeButton(f, "ComOpen", Ru("Открыть фильм"), kCoverX, 2880, 1935);
    m_c.ComAdd = MakeButton(f, "ComAdd", Ru("Добавить части"), kCoverX, 3315, 1935);
    m_c.ComSaveRec = MakeButton(f, "ComSaveRec", Ru("Сохранить"), kCoverX, 3750, 1935);
    m_c.ComDel = MakeButton(f, "ComDel", Ru("Удалить"), kCoverX, 4185, 1935);
    // The New page's; the Editor page has ComDel in its place.
    m_c.ComAddFolder = MakeButton(f, "ComAddFolder", Ru("Добавить папку..."), kCoverX, 4185, 1935);
    m_c.ComAddFolder->setToolTip(Ru("Добавить все фильмы папки или диска"));
    // Shares its place with ComDel. Both leave this method hidden, and showing the two together
    // would put one over the other.
    m_c.ComAddFolder->hide();
    m_c.ComSheet = MakeButton(f, "ComSheet", Ru("Лист кадров"), kCoverX, 4620, 1935);
    m_c.ComSheet->setToolTip(Ru("Кадры фильма через равные промежутки на одном листе"));
    connect(m_c.ComSheet, &QPushButton::clicked, this, &EditorPage::ComSheet_Click);
    // Beside the key frame buttons, where its caption has room in either language.
    m_c.ComShowBin = MakeButton(f, "ComShowBin", Ru("Окно drag-and-drop"), 6060, 3915, 2460);
    SetBackColour(m_c.ComShowBin, kShowBinYellow);
    connect(m_c.ComShowBin, &QPushButton::clicked, this, &EditorPage::ComShowBin_Click);
    m_c.ComboSites = MakeControl<QComboBox>(f, "ComboSites", {kMovieX, 4800, 2775, 315});
    m_c.ComboSites->setEditable(true);
    m_c.ComInterGoHid = MakeButton(f, "ComInterGoHid", QStringLiteral("->"), 7935, 4770, 375, 375);
    m_c.ComProcessHid = MakeButton(f, "ComProcessHid", QStringLiteral("Start"), kCoverX, 5070, 900);
    m_c.ComProcessHid->hide();
    m_c.ComCancel = MakeButton(f, "ComCancel", Ru("Отмена"), 9540, 5070, 975);
    m_c.ComCancel->hide();
    // The form's cancel button: Esc anywhere on the page.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_c.FrameAdd);
    // Esc counts only while the focus is in FrameAdd or a control inside it, so the rest of the
    // window keeps its own use of the key.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Goes straight to the handler and not through the button, so Esc can reach ComCancel_Click
    // even while ComCancel is hidden.
    connect(escape, &QShortcut::activated, this, &EditorPage::ComCancel_Click);
    // Starting state of the page: adding parts, stepping through frames and taking shots are off,
    // while opening and saving stay enabled.
    for (QPushButton *b : {m_c.ComAdd, m_c.ComKeyNext, m_c.ComKeyPrev, m_c.ComAutoScrShots})
        b->setEnabled(false);
    for (size_t n = 0; n < 3; ++n)
    {
        m_c.ComCap[n]->setEnabled(false);
        m_c.ComRND[n]->setEnabled(false);
    }
    m_c.Position->setEnabled(false);
    m_c.PositionP->setEnabled(false);
    m_c.movie->hide();
    m_c.ComDel->hide();
}
