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

constexpr int kNoLimit = std::numeric_limits<int>::max();

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, int x, int y,
                  int w = 1020)
{
    return MakeControl<QLabel>(parent, name, {x, y, w, 315}, caption);
}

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
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QString Ru(const char *text)
{
    return QString::fromUtf8(text);
}

// Below the frame's caption.
constexpr int kTop = 300;
// Field column: labels at 120, boxes from 1170 to 4950.
constexpr int kLabelX = 120;
constexpr int kBoxX = 1170;
constexpr int kBoxW = 3780;
// Preview column and cover column.
constexpr int kMovieX = 5100;
constexpr int kCoverX = 8580;
// Screenshot row.
constexpr int kShotButtonsY = 5415;
constexpr int kShotY = 5805;
constexpr int kShotStep = 3495;

} // namespace

void EditorPage::BuildControls()
{
    FrameAdd->setTitle(Ru("Редактор"));
    BuildFieldControls();
    BuildCaptureControls();
    BuildCoverControls();
    BuildButtons();
}

void EditorPage::BuildFieldControls()
{
    QWidget *f = FrameAdd;
    Labels[0] = MakeLabel(f, "LMName", Ru("Название"), kLabelX, 300);
    TextMName = MakeText(f, "TextMName", 255, kBoxX, 300, kBoxW);
    Labels[1] = MakeLabel(f, "LLabel", Ru("Метка"), kLabelX, 660);
    TextLabel = MakeText(f, "TextLabel", 100, kBoxX, 660, kBoxW);
    Labels[2] = MakeLabel(f, "LGenre", Ru("Жанр"), kLabelX, 1020);
    TextGenre = MakeText(f, "TextGenre", 100, kBoxX, 1020, kBoxW);
    ComboGenre = MakeControl<QComboBox>(f, "ComboGenre", {kBoxX, 1380, 3330, 315});
    ComboGenre->setEditable(false);
    ComPlusHid = MakeButton(f, "ComPlusHid", QStringLiteral("+"), 4560, 1365, 390, 345);
    Labels[3] = MakeLabel(f, "LCountry", Ru("Страна"), kLabelX, 1740);
    ComboCountry = MakeControl<QComboBox>(f, "ComboCountry", {kBoxX, 1740, kBoxW, 315});
    ComboCountry->setEditable(true);
    ComboCountry->setInsertPolicy(QComboBox::NoInsert);
    // The column is 50 characters wide; a longer country could never be saved.
    ComboCountry->lineEdit()->setMaxLength(kCountryWidth);
    Labels[4] = MakeLabel(f, "LYear", Ru("Год..."), kLabelX, 2100);
    TextYear = MakeText(f, "TextYear", 20, kBoxX, 2100, 1500);
    Labels[5] = MakeLabel(f, "LNcd", Ru("Дисков.."), 2790, 2100, 960);
    TextCDN = MakeText(f, "TextCDN", 10, 3750, 2100, 1200);
    Labels[6] = MakeLabel(f, "LRes", Ru("Режиссер"), kLabelX, 2460);
    TextAuthor = MakeText(f, "TextAuthor", 100, kBoxX, 2460, kBoxW);
    Labels[7] = MakeLabel(f, "LAct", Ru("В ролях"), kLabelX, 2820);
    TextRole = MakeText(f, "TextRole", kNoLimit, kBoxX, 2820, kBoxW);
    Labels[8] = MakeLabel(f, "LUser", Ru("Должник"), kLabelX, 3180);
    TextUser = MakeText(f, "TextUser", 255, kBoxX, 3180, kBoxW);
    Labels[9] = MakeLabel(f, "LFile", Ru("Файл"), kLabelX, 3540);
    TextFileName = MakeText(f, "TextFileName", 255, kBoxX, 3540, kBoxW);
    Labels[10] = MakeLabel(f, "LAnnot", Ru("Описание"), kLabelX, 3900);
    TextAnnotation = MakeControl<QPlainTextEdit>(f, "TextAnnotation", {kLabelX, 4230, 4830, 1170});
    TextAnnotation->setTabChangesFocus(true);
    for (QComboBox *combo : {ComboGenre, ComboCountry})
        combo->installEventFilter(this);
    ComboCountry->view()->installEventFilter(this);
    TextAnnotation->installEventFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(TextMName), static_cast<QWidget *>(TextLabel),
                       static_cast<QWidget *>(ComboCountry), static_cast<QWidget *>(TextYear),
                       static_cast<QWidget *>(TextAuthor), static_cast<QWidget *>(TextRole)})
        w->installEventFilter(this);
    ComboCountry->lineEdit()->installEventFilter(this);
}

void EditorPage::BuildCaptureControls()
{
    QWidget *f = FrameAdd;
    movie = MakeControl<PictureBox>(f, "movie", {kMovieX, kTop, 3360, 2520});

    movie->setContextMenuPolicy(Qt::CustomContextMenu);
    // The preview is at most 224 x 168 pixels (2520 twips high): the sliders
    // follow right below it.
    Labels[11] = MakeLabel(f, "LSliders", Ru("Перемотка (грубо / точно)"), kMovieX, 2880, 3420);
    Labels[11]->resize(Labels[11]->width(), Twips::ToPixelsY(240));
    Position = MakeControl<TrackBar>(f, "Position", {kMovieX, 3120, 3060, 375});
    PositionP = MakeControl<TrackBar>(f, "PositionP", {kMovieX, 3495, 3060, 375});
    ChLockFHid = MakeControl<QCheckBox>(f, "ChLockFHid", {8220, 3150, 300, 315});
    ChLockSHid = MakeControl<QCheckBox>(f, "ChLockSHid", {8220, 3525, 300, 315});
    ChLockFHid->setChecked(false);
    ChLockSHid->setChecked(true);
    ChLockFHid->setToolTip(Ru("Показывать кадр при перемещении"));
    ChLockSHid->setToolTip(ChLockFHid->toolTip());
    ComKeyPrev = MakeButton(f, "ComKeyPrev", QStringLiteral("<<"), kMovieX, 3915, 435);
    ComKeyNext = MakeButton(f, "ComKeyNext", QStringLiteral(">>"), 5565, 3915, 435);
    ComKeyPrev->setToolTip(Ru("Предыдущий ключевой кадр"));
    ComKeyNext->setToolTip(Ru("Следующий ключевой кадр"));
    // A row of its own: the caption needs the column's whole width.
    ComAutoScrShots =
        MakeButton(f, "ComAutoScrShots", Ru("сделать случайные снимки"), kMovieX, 4320, 3420);
    ComAutoScrShots->setToolTip(Ru("Три случайных снимка из начала, середины и конца фильма"));
    for (int n = 0; n < 3; ++n)
    {
        const int x = kLabelX + n * kShotStep;
        ComCap[size_t(n)] = MakeButton(f, "ComCap", Ru("Снять"), x, kShotButtonsY, 1620);
        ComCap[size_t(n)]->setToolTip(Ru("Сделать снимок текущего кадра"));
        ComRND[size_t(n)] = MakeButton(f, "ComRND", Ru("Авто"), x + 1740, kShotButtonsY, 1620);
        ComRND[size_t(n)]->setToolTip(Ru("Случайный кадр для этого снимка"));
        static const char *const kShotNames[] = {"PicSS1", "PicSS2", "PicSS3"};
        static const char *const kBigNames[] = {"PicSS1Big", "PicSS2Big", "PicSS3Big"};
        PictureBox *shot = MakeControl<PictureBox>(f, kShotNames[n], {x, kShotY, 3360, 2520});
        shot->SetAutoSize(true);
        PicSS[size_t(n)] = shot;
        PictureBox *big = MakeControl<PictureBox>(f, kBigNames[n], {x, kShotY, 3360, 2520});
        big->hide();
        big->SetAutoSize(true);
        PicSSBig[size_t(n)] = big;
        ComX[size_t(n)] = MakeButton(shot, "ComX", QStringLiteral("X"), 0, 0, 255, 255);
        shot->installEventFilter(this);
    }
    // Inside the window's tree, where the language pack finds the items.
    popMovieHid = new QMenu(FrameAdd);
    popMovieHid->setObjectName(QStringLiteral("popMovieHid"));
    mnuMovieSaveFrame = popMovieHid->addAction(Ru("Сохранить кадр как..."));
    mnuMovieSaveFrame->setObjectName(QStringLiteral("mnuMovieSaveFrame"));
    mnuMovieCopyClip = popMovieHid->addAction(Ru("Поместить кадр в буфер обмена"));
    mnuMovieCopyClip->setObjectName(QStringLiteral("mnuMovieCopyClip"));
}

void EditorPage::BuildCoverControls()
{
    picCanvas = MakeControl<CoverCanvas>(FrameAdd, "picCanvas", {kCoverX, kTop, 1935, 2445});
    picCanvas->Cls();
    PicFrontFace = MakeControl<PictureBox>(FrameAdd, "PicFrontFace", {kCoverX, kTop, 1935, 2445});
    PicFrontFace->hide();
    PicTempHid = MakeControl<PictureBox>(FrameAdd, "PicTempHid", {kCoverX, kTop, 1935, 2445});
    PicTempHid->hide();
    ComFrontFace = MakeControl<PictureButton>(picCanvas, "ComFrontFace", {1935 - 495, 0, 495, 495});
    ComFrontFace->setText(Ru("Вставить"));
    ComFrontFace->setFocusPolicy(Qt::TabFocus);
    ComFrontFace->setIcon(PasteIcon(ComFrontFace->height() - 8));
    ComFrontFace->setIconSize(QSize(ComFrontFace->height() - 8, ComFrontFace->height() - 8));
    ComFrontFace->setToolTip(Ru("Вставить обложку из буфера обмена"));
    ComX[3] = MakeButton(picCanvas, "ComX", QStringLiteral("X"), 0, 0, 255, 255);
    for (QPushButton *x : ComX)
        x->setToolTip(Ru("Убрать картинку"));
}

void EditorPage::BuildButtons()
{
    QWidget *f = FrameAdd;
    ComOpen = MakeButton(f, "ComOpen", Ru("Открыть фильм"), kCoverX, 2880, 1935);
    ComAdd = MakeButton(f, "ComAdd", Ru("Добавить части"), kCoverX, 3315, 1935);
    ComSaveRec = MakeButton(f, "ComSaveRec", Ru("Сохранить"), kCoverX, 3750, 1935);
    ComDel = MakeButton(f, "ComDel", Ru("Удалить"), kCoverX, 4185, 1935);
    // The New page's; the Editor page has ComDel in its place.
    ComAddFolder = MakeButton(f, "ComAddFolder", Ru("Добавить папку..."), kCoverX, 4185, 1935);
    ComAddFolder->setToolTip(Ru("Добавить все фильмы папки или диска"));
    ComAddFolder->hide();
    ComSheet = MakeButton(f, "ComSheet", Ru("Лист кадров"), kCoverX, 4620, 1935);
    ComSheet->setToolTip(Ru("Кадры фильма через равные промежутки на одном листе"));
    connect(ComSheet, &QPushButton::clicked, this, &EditorPage::ComSheet_Click);
    // Beside the key frame buttons, where its caption has room in either language.
    ComShowBin = MakeButton(f, "ComShowBin", Ru("Окно drag-and-drop"), 6060, 3915, 2460);
    SetBackColour(ComShowBin, kShowBinYellow);
    connect(ComShowBin, &QPushButton::clicked, this, &EditorPage::ComShowBin_Click);
    ComboSites = MakeControl<QComboBox>(f, "ComboSites", {kMovieX, 4800, 2775, 315});
    ComboSites->setEditable(true);
    ComInterGoHid = MakeButton(f, "ComInterGoHid", QStringLiteral("->"), 7935, 4770, 375, 375);
    ComProcessHid = MakeButton(f, "ComProcessHid", QStringLiteral("Start"), kCoverX, 5070, 900);
    ComProcessHid->hide();
    ComCancel = MakeButton(f, "ComCancel", Ru("Отмена"), 9540, 5070, 975);
    ComCancel->hide();
    // The form's cancel button: Esc anywhere on the page.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), FrameAdd);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &EditorPage::ComCancel_Click);
    for (QPushButton *b : {ComAdd, ComKeyNext, ComKeyPrev, ComAutoScrShots})
        b->setEnabled(false);
    for (size_t n = 0; n < 3; ++n)
    {
        ComCap[n]->setEnabled(false);
        ComRND[n]->setEnabled(false);
    }
    Position->setEnabled(false);
    PositionP->setEnabled(false);
    movie->hide();
    ComDel->hide();
}
