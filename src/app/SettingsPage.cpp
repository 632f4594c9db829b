/*
 * Builds the controls of the Settings page inside FrameOption and gives them their built-in
 * Russian captions and starting values. The constructor calls one build method per group box, adds
 * the buttons along the bottom and connects everything last. Each control is stored in m_c, which
 * is how the build methods and the rest of the class share them. Places are fixed numbers relative
 * to the parent, in the order left, top, width, height, so changing the height of one group box
 * means moving those below it by hand.
 */
#include "app/SettingsPage.h"

#include "app/Controls.h"
#include "app/DropDownCombo.h"
#include "app/FrmMain.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// Has no height because BuildExportFrame gives each box the same one, 285. The caption is UTF-8
// and is decoded there.
struct ExportBox
{
    const char *caption;
    int left;
    int top;
    int width;
};

// Captions and places of the 21 export boxes, in the order of
// SettingsState::ExportField. Each box reaches to the next one in its row, so
// the longer captions of either language are not cut.
const ExportBox kExportBoxes[SettingsState::kExportCount] = {
    {"Название", 120, 330, 1440},      {"Метка", 1620, 330, 1080},
    {"Жанр", 2760, 330, 1260},         {"Год", 4080, 330, 1200},
    {"Страна", 5340, 330, 1320},       {"Режиссер", 6720, 330, 1380},
    {"В ролях", 8160, 330, 1560},      {"Разрешение", 120, 780, 2580},
    {"Звук", 2760, 780, 1260},         {"Видео", 4080, 780, 1200},
    {"FPS", 5340, 780, 1320},          {"Длительность", 2760, 1230, 2520},
    {"Размер файла", 120, 1230, 2580}, {"№№ CD", 5340, 1230, 1320},
    {"Имя файла", 6720, 1230, 1800},   {"Должник", 120, 1680, 1440},
    {"Описание", 1620, 1680, 2400},    {"Обложка", 8160, 1680, 1800},
    {"Кадр 1", 4080, 1680, 1200},      {"Кадр 2", 5340, 1680, 1320},
    {"Кадр3", 6720, 1680, 1380},       {"Вернуть до", 120, 2070, 2580},
};

} // namespace

// FrameOption must already exist in the form, because it is the parent of the group boxes and of
// the bottom buttons.
SettingsPage::SettingsPage(FrmMain &form) : m_form(form), m_state(form.State())
{
    BuildDatabaseFrame();
    BuildGlobalFrame();
    BuildExportFrame();
    BuildLanguageFrame();
    BuildPrinterFrame();
    BuildFontFrame();
    QWidget *page = m_form.FrameOption;
    m_c.ComOptSave = MakeControl<QPushButton>(page, "ComOptSave", {7200, 7440, 3255, 450},
                                              QStringLiteral("Сохранить в tvk.ini"));
    // Saving starts out disabled; the button has to be enabled before it can be used.
    m_c.ComOptSave->setEnabled(false);
    m_c.CommandHid = MakeControl<QPushButton>(page, "CommandHid", {120, 7440, 1500, 450},
                                              QStringLiteral("Controls.txt"));
    // Must stay hidden while ComRestoreBD is in use: both start at 120, 7440, so this narrower
    // button lies wholly within the area of the other.
    m_c.CommandHid->hide();
    m_c.ComRestoreBD = MakeControl<QPushButton>(page, "ComRestoreBD", {120, 7440, 3255, 450},
                                                QStringLiteral("Восстановить из копии..."));
    m_c.LBackupHid = MakeControl<QLabel>(page, "LBackupHid", {3480, 7380, 3600, 570});
    m_c.LBackupHid->setWordWrap(true);
    // Keeps Qt from taking text with angle brackets for rich text and formatting it.
    m_c.LBackupHid->setTextFormat(Qt::PlainText);
    // The export frame is 765 high but its last row ends at 2070 + 315 = 2385. Grown to show that
    // row, it would reach past 3720 + 2385 = 6105 and cover the language, printer and font frames,
    // so it has to stand above these siblings.
    m_c.FrExport->raise();
    // Comes last, when the controls made above exist and their starting values are set.
    Connect();
}

// The four buttons share one row: each is 2460 wide and starts 2520 after the one before, which
// leaves a gap of 60. The labels made without a caption start empty and stand to the right of the
// caption they belong to.
void SettingsPage::BuildDatabaseFrame()
{
    m_c.FrameBD = MakeControl<QGroupBox>(m_form.FrameOption, "FrameBD", {120, 240, 10335, 1500},
                                         QStringLiteral("Базы данных"));
    m_c.ComNewBD = MakeControl<QPushButton>(m_c.FrameBD, "ComNewBD", {120, 300, 2460, 375},
                                            QStringLiteral("создать новую БД"));
    m_c.ComOpenBD = MakeControl<QPushButton>(m_c.FrameBD, "ComOpenBD", {2640, 300, 2460, 375},
                                             QStringLiteral("Открыть БД"));
    m_c.ComCompact = MakeControl<QPushButton>(m_c.FrameBD, "ComCompact", {5160, 300, 2460, 375},
                                              QStringLiteral("Сжать БД"));
    m_c.ComCompactA = MakeControl<QPushButton>(m_c.FrameBD, "ComCompactA", {7680, 300, 2460, 375},
                                               QStringLiteral("Сжать базу актеров"));
    m_c.LCurrBD = MakeControl<QLabel>(m_c.FrameBD, "LCurrBD", {120, 780, 1800, 255},
                                      QStringLiteral("Загруженная БД: "));
    m_c.LabelCurrBDHid = MakeControl<QLabel>(m_c.FrameBD, "LabelCurrBDHid", {1920, 780, 8295, 255});
    m_c.LBDSize = MakeControl<QLabel>(m_c.FrameBD, "LBDSize", {120, 1110, 2200, 255},
                                      QStringLiteral("Размер БД (Kб):"));
    m_c.LBDSizeHid = MakeControl<QLabel>(m_c.FrameBD, "LBDSizeHid", {2340, 1110, 1300, 255});
    m_c.LABDSize = MakeControl<QLabel>(m_c.FrameBD, "LABDSize", {5160, 1110, 2820, 255},
                                       QStringLiteral("Размер базы актеров (Kб):"));
    m_c.LABDSizeHid = MakeControl<QLabel>(m_c.FrameBD, "LABDSizeHid", {8040, 1110, 1300, 255});
}

void SettingsPage::BuildGlobalFrame()
{
    m_c.FrGlobal = MakeControl<QGroupBox>(m_form.FrameOption, "FrGlobal", {120, 1800, 10335, 1860},
                                          QStringLiteral("Общие"));
    m_c.CheckLoadLastBD =
        MakeControl<QCheckBox>(m_c.FrGlobal, "CheckLoadLastBD", {120, 270, 6000, 300},
                               QStringLiteral("Открывать окно просмотра каталога при запуске"));
    m_c.CheckCDAutorun =
        MakeControl<QCheckBox>(m_c.FrGlobal, "CheckCDAutorun", {6240, 270, 3975, 300},
                               QStringLiteral("Запретить автозапуск CD"));
    m_c.CheckCDAutorun->setChecked(true);
    // Checked and disabled together: the box shows a fixed state that the user cannot change.
    m_c.CheckCDAutorun->setEnabled(false);
    m_c.LCD = MakeControl<QLabel>(m_c.FrGlobal, "LCD", {120, 660, 4860, 255},
                                  QStringLiteral("Буква вашего CD привода для просмотра видео"));
    m_c.ComboCDHid = MakeControl<DropDownCombo>(m_c.FrGlobal, "ComboCDHid", {5040, 620, 1500, 315});
    // Must come before setEditText, which has no effect on a combo box that is not editable.
    m_c.ComboCDHid->setEditable(true);
    m_c.ComboCDHid->setEditText(QStringLiteral("D:\\"));
    m_c.LQJPG = MakeControl<QLabel>(m_c.FrGlobal, "LQJPG", {120, 1050, 4860, 255},
                                    QStringLiteral("Процент сжатия JPEG (0-100)"));
    m_c.TextQJPGHid = MakeControl<QLineEdit>(m_c.FrGlobal, "TextQJPGHid", {5040, 1010, 600, 300});
    m_c.TextQJPGHid->setText(QStringLiteral("80"));
    m_c.TextQJPGHid->setAlignment(Qt::AlignRight);
    // Three characters are enough for 100, the top of the range in the label. This limits the
    // length only, not the value.
    m_c.TextQJPGHid->setMaxLength(3);
    // Days from a lend to its due date; empty: lends have no due date.
    m_c.LLoanDays = MakeControl<QLabel>(m_c.FrGlobal, "LLoanDays", {6240, 1050, 2900, 255},
                                        QStringLiteral("Срок выдачи, дней"));
    m_c.TextLoanDays =
        MakeControl<QLineEdit>(m_c.FrGlobal, "TextLoanDays", {9240, 1010, 900, 300});
    m_c.TextLoanDays->setAlignment(Qt::AlignRight);
    // Four characters allow up to 9999 days. No text is set, so the field starts empty.
    m_c.TextLoanDays->setMaxLength(4);
    m_c.CheckSavBigPix = MakeControl<QCheckBox>(
        m_c.FrGlobal, "CheckSavBigPix", {120, 1440, 10095, 300},
        QStringLiteral("Сохранять в базе кадры с реальным разрешением, а не уменьшенные"));
}

void SettingsPage::BuildExportFrame()
{
    m_c.FrExport = MakeControl<QGroupBox>(m_form.FrameOption, "FrExport", {120, 3720, 10335, 765},
                                          QStringLiteral("Экспорт"));
    // Without a filled background, the frames beneath would show through wherever this one
    // overlaps them.
    m_c.FrExport->setAutoFillBackground(true);
    // One index ties together the box's place and caption, its key and its slot in m_c.Ch, so the
    // three lists must keep the same order. For i = 1 the box starts at 1620, is 1080 wide and
    // ends at 2700, 60 before the next one at 2760.
    for (int i = 0; i < SettingsState::kExportCount; ++i)
    {
        const ExportBox &box = kExportBoxes[i];
        QCheckBox *check = MakeControl<QCheckBox>(
            m_c.FrExport, SettingsState::kExportKeys[size_t(i)],
            {box.left, box.top, box.width, 285}, QString::fromUtf8(box.caption));
        check->setChecked(true);
        m_c.Ch[size_t(i)] = check;
    }
    // Not one of the fields, and costly (it reads every film's file): "All"
    // and "Nothing" leave it as it is.
    m_c.ChSheet = MakeControl<QCheckBox>(m_c.FrExport, "ChSheet", {6720, 780, 3000, 285},
                                         QStringLiteral("Лист кадров"));
    m_c.ComMarkAll = MakeControl<QPushButton>(m_c.FrExport, "ComMarkAll", {5820, 2070, 1500, 315},
                                              QStringLiteral("Все"));
    m_c.ComUnmarkAll = MakeControl<QPushButton>(m_c.FrExport, "ComUnmarkAll",
                                                {7980, 2070, 1500, 315}, QStringLiteral("Ничего"));
    // Ends at 270 + 375 = 645, within the frame's starting height of 765, so it can be reached
    // while the lower rows are cut off.
    m_c.ComUpDownHid = MakeControl<QPushButton>(m_c.FrExport, "ComUpDownHid", {9840, 270, 375, 375},
                                                QStringLiteral("v"));
}

// Shares its row with the printer frame: this one ends at 120 + 5100 = 5220 and the other starts
// at 5340.
void SettingsPage::BuildLanguageFrame()
{
    m_c.FrLang = MakeControl<QGroupBox>(m_form.FrameOption, "FrLang", {120, 4560, 5100, 900},
                                        QStringLiteral("Выбор языка интерфейса (Language) "));
    m_c.ComboLangHid = MakeControl<QComboBox>(m_c.FrLang, "ComboLangHid", {120, 390, 2800, 315});
    // The combo box has no entries yet, so the text can only be shown through the edit field that
    // this call creates.
    m_c.ComboLangHid->setEditable(true);
    m_c.ComboLangHid->setEditText(QStringLiteral("Русский"));
    m_c.ComLangOk = MakeControl<QPushButton>(m_c.FrLang, "ComLangOk", {3060, 360, 1900, 375},
                                             QStringLiteral("Поменять"));
}

void SettingsPage::BuildPrinterFrame()
{
    m_c.FrPrinter = MakeControl<QGroupBox>(m_form.FrameOption, "FrPrinter", {5340, 4560, 5115, 900},
                                           QStringLiteral("Принтер"));
    m_c.LPrinter = MakeControl<QLabel>(m_c.FrPrinter, "LPrinter", {120, 420, 1980, 255},
                                       QStringLiteral("Текущий принтер"));
    m_c.cboPrinterHid =
        MakeControl<QComboBox>(m_c.FrPrinter, "cboPrinterHid", {2160, 390, 2835, 315});
    // As with the other combo boxes, the edit field has to exist before its text is set. "Null"
    // stays on view until another text replaces it.
    m_c.cboPrinterHid->setEditable(true);
    m_c.cboPrinterHid->setEditText(QStringLiteral("Null"));
}

void SettingsPage::BuildFontFrame()
{
    m_c.FrFont = MakeControl<QGroupBox>(m_form.FrameOption, "FrFont", {120, 5520, 10335, 1740},
                                        QStringLiteral("Шрифты"));
    // Describes one font line. The double pointers are addresses of members of m_c, through which
    // the loop stores each control it makes.
    struct Row
    {
        QLabel **label;
        const char *labelName;
        const char *caption;
        QLineEdit **text;
        const char *textName;
        QPushButton **button;
        const char *buttonName;
        QLabel **holder;
        const char *holderName;
    };
    // A further font needs only a row here, its four members in m_c and 450 more height in the
    // frame.
    const Row rows[] = {
        {&m_c.LVFont, "LVFont", "Вертикальный шрифт обложки", &m_c.TextFontV, "TextFontV",
         &m_c.ComFontV, "ComFontV", &m_c.LblFontVHid, "LblFontVHid"},
        {&m_c.LHFont, "LHFont", "Горизонтальный шрифт обложки", &m_c.TextFontH, "TextFontH",
         &m_c.ComFontH, "ComFontH", &m_c.LblFontHHid, "LblFontHHid"},
        {&m_c.LLVFont, "LLVFont", "Шрифт списка фильмов", &m_c.TextFontLV, "TextFontLV",
         &m_c.ComFontLV, "ComFontLV", &m_c.LblFontLVHid, "LblFontLVHid"},
    };
    // The rows start at 330, 780 and 1230. The last button ends at 1230 - 60 + 375 = 1545, inside
    // the frame's 1740.
    int top = 330;
    // The text field sits 30 and the button 60 above the label's top, which brings their middles
    // level despite the different heights. The text is read-only, so it cannot be typed over, and
    // the holder label gets no place because it is hidden at once.
    for (const Row &row : rows)
    {
        *row.label = MakeControl<QLabel>(m_c.FrFont, row.labelName, {120, top, 3400, 255},
                                         QString::fromUtf8(row.caption));
        *row.text = MakeControl<QLineEdit>(m_c.FrFont, row.textName, {3600, top - 30, 4900, 300});
        (*row.text)->setReadOnly(true);
        *row.button = MakeControl<QPushButton>(
            m_c.FrFont, row.buttonName, {8640, top - 60, 1500, 375}, QStringLiteral("Выбрать"));
        *row.holder = MakeControl<QLabel>(m_c.FrFont, row.holderName);
        (*row.holder)->hide();
        top += 450;
    }
}
