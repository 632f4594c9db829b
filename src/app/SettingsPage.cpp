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
    {"Кадр3", 6720, 1680, 1380},
};

} // namespace

SettingsPage::SettingsPage(FrmMain &form) : m_form(form), m_state(form.State())
{
    BuildDatabaseFrame();
    BuildGlobalFrame();
    BuildExportFrame();
    BuildLanguageFrame();
    BuildPrinterFrame();
    BuildFontFrame();
    QWidget *page = m_form.FrameOption;
    ComOptSave = MakeControl<QPushButton>(page, "ComOptSave", {7200, 7440, 3255, 450},
                                          QStringLiteral("Сохранить в tvk.ini"));
    ComOptSave->setEnabled(false);
    CommandHid = MakeControl<QPushButton>(page, "CommandHid", {120, 7440, 1500, 450},
                                          QStringLiteral("Controls.txt"));
    CommandHid->hide();
    ComRestoreBD = MakeControl<QPushButton>(page, "ComRestoreBD", {120, 7440, 3255, 450},
                                            QStringLiteral("Восстановить из копии..."));
    LBackupHid = MakeControl<QLabel>(page, "LBackupHid", {3480, 7380, 3600, 570});
    LBackupHid->setWordWrap(true);
    LBackupHid->setTextFormat(Qt::PlainText);
    FrExport->raise();
    Connect();
}

void SettingsPage::BuildDatabaseFrame()
{
    FrameBD = MakeControl<QGroupBox>(m_form.FrameOption, "FrameBD", {120, 240, 10335, 1500},
                                     QStringLiteral("Базы данных"));
    ComNewBD = MakeControl<QPushButton>(FrameBD, "ComNewBD", {120, 300, 2460, 375},
                                        QStringLiteral("создать новую БД"));
    ComOpenBD = MakeControl<QPushButton>(FrameBD, "ComOpenBD", {2640, 300, 2460, 375},
                                         QStringLiteral("Открыть БД"));
    ComCompact = MakeControl<QPushButton>(FrameBD, "ComCompact", {5160, 300, 2460, 375},
                                          QStringLiteral("Сжать БД"));
    ComCompactA = MakeControl<QPushButton>(FrameBD, "ComCompactA", {7680, 300, 2460, 375},
                                           QStringLiteral("Сжать базу актеров"));
    LCurrBD = MakeControl<QLabel>(FrameBD, "LCurrBD", {120, 780, 1800, 255},
                                  QStringLiteral("Загруженная БД: "));
    LabelCurrBDHid = MakeControl<QLabel>(FrameBD, "LabelCurrBDHid", {1920, 780, 8295, 255});
    LBDSize = MakeControl<QLabel>(FrameBD, "LBDSize", {120, 1110, 2200, 255},
                                  QStringLiteral("Размер БД (Kб):"));
    LBDSizeHid = MakeControl<QLabel>(FrameBD, "LBDSizeHid", {2340, 1110, 1300, 255});
    LABDSize = MakeControl<QLabel>(FrameBD, "LABDSize", {5160, 1110, 2820, 255},
                                   QStringLiteral("Размер базы актеров (Kб):"));
    LABDSizeHid = MakeControl<QLabel>(FrameBD, "LABDSizeHid", {8040, 1110, 1300, 255});
}

void SettingsPage::BuildGlobalFrame()
{
    FrGlobal = MakeControl<QGroupBox>(m_form.FrameOption, "FrGlobal", {120, 1800, 10335, 1860},
                                      QStringLiteral("Общие"));
    CheckLoadLastBD =
        MakeControl<QCheckBox>(FrGlobal, "CheckLoadLastBD", {120, 270, 6000, 300},
                               QStringLiteral("Открывать окно просмотра каталога при запуске"));
    CheckCDAutorun = MakeControl<QCheckBox>(FrGlobal, "CheckCDAutorun", {6240, 270, 3975, 300},
                                            QStringLiteral("Запретить автозапуск CD"));
    CheckCDAutorun->setChecked(true);
    CheckCDAutorun->setEnabled(false);
    LCD = MakeControl<QLabel>(FrGlobal, "LCD", {120, 660, 4860, 255},
                              QStringLiteral("Буква вашего CD привода для просмотра видео"));
    ComboCDHid = MakeControl<DropDownCombo>(FrGlobal, "ComboCDHid", {5040, 620, 1500, 315});
    ComboCDHid->setEditable(true);
    ComboCDHid->setEditText(QStringLiteral("D:\\"));
    LQJPG = MakeControl<QLabel>(FrGlobal, "LQJPG", {120, 1050, 4860, 255},
                                QStringLiteral("Процент сжатия JPEG (0-100)"));
    TextQJPGHid = MakeControl<QLineEdit>(FrGlobal, "TextQJPGHid", {5040, 1010, 600, 300});
    TextQJPGHid->setText(QStringLiteral("80"));
    TextQJPGHid->setAlignment(Qt::AlignRight);
    TextQJPGHid->setMaxLength(3);
    CheckSavBigPix = MakeControl<QCheckBox>(
        FrGlobal, "CheckSavBigPix", {120, 1440, 10095, 300},
        QStringLiteral("Сохранять в базе кадры с реальным разрешением, а не уменьшенные"));
}

void SettingsPage::BuildExportFrame()
{
    FrExport = MakeControl<QGroupBox>(m_form.FrameOption, "FrExport", {120, 3720, 10335, 765},
                                      QStringLiteral("Экспорт"));
    FrExport->setAutoFillBackground(true);
    for (int i = 0; i < SettingsState::kExportCount; ++i)
    {
        const ExportBox &box = kExportBoxes[i];
        QCheckBox *check = MakeControl<QCheckBox>(FrExport, SettingsState::kExportKeys[size_t(i)],
                                                  {box.left, box.top, box.width, 285},
                                                  QString::fromUtf8(box.caption));
        check->setChecked(true);
        Ch[size_t(i)] = check;
    }
    // Not one of the fields, and costly (it reads every film's file): "All"
    // and "Nothing" leave it as it is.
    ChSheet = MakeControl<QCheckBox>(FrExport, "ChSheet", {6720, 780, 3000, 285},
                                     QStringLiteral("Лист кадров"));
    ComMarkAll = MakeControl<QPushButton>(FrExport, "ComMarkAll", {5820, 2070, 1500, 315},
                                          QStringLiteral("Все"));
    ComUnmarkAll = MakeControl<QPushButton>(FrExport, "ComUnmarkAll", {7980, 2070, 1500, 315},
                                            QStringLiteral("Ничего"));
    ComUpDownHid = MakeControl<QPushButton>(FrExport, "ComUpDownHid", {9840, 270, 375, 375},
                                            QStringLiteral("v"));
}

void SettingsPage::BuildLanguageFrame()
{
    FrLang = MakeControl<QGroupBox>(m_form.FrameOption, "FrLang", {120, 4560, 5100, 900},
                                    QStringLiteral("Выбор языка интерфейса (Language) "));
    ComboLangHid = MakeControl<QComboBox>(FrLang, "ComboLangHid", {120, 390, 2800, 315});
    ComboLangHid->setEditable(true);
    ComboLangHid->setEditText(QStringLiteral("Русский"));
    ComLangOk = MakeControl<QPushButton>(FrLang, "ComLangOk", {3060, 360, 1900, 375},
                                         QStringLiteral("Поменять"));
}

void SettingsPage::BuildPrinterFrame()
{
    FrPrinter = MakeControl<QGroupBox>(m_form.FrameOption, "FrPrinter", {5340, 4560, 5115, 900},
                                       QStringLiteral("Принтер"));
    LPrinter = MakeControl<QLabel>(FrPrinter, "LPrinter", {120, 420, 1980, 255},
                                   QStringLiteral("Текущий принтер"));
    cboPrinterHid = MakeControl<QComboBox>(FrPrinter, "cboPrinterHid", {2160, 390, 2835, 315});
    cboPrinterHid->setEditable(true);
    cboPrinterHid->setEditText(QStringLiteral("Null"));
}

void SettingsPage::BuildFontFrame()
{
    FrFont = MakeControl<QGroupBox>(m_form.FrameOption, "FrFont", {120, 5520, 10335, 1740},
                                    QStringLiteral("Шрифты"));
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
    const Row rows[] = {
        {&LVFont, "LVFont", "Вертикальный шрифт обложки", &TextFontV, "TextFontV", &ComFontV,
         "ComFontV", &LblFontVHid, "LblFontVHid"},
        {&LHFont, "LHFont", "Горизонтальный шрифт обложки", &TextFontH, "TextFontH", &ComFontH,
         "ComFontH", &LblFontHHid, "LblFontHHid"},
        {&LLVFont, "LLVFont", "Шрифт списка фильмов", &TextFontLV, "TextFontLV", &ComFontLV,
         "ComFontLV", &LblFontLVHid, "LblFontLVHid"},
    };
    int top = 330;
    for (const Row &row : rows)
    {
        *row.label = MakeControl<QLabel>(FrFont, row.labelName, {120, top, 3400, 255},
                                         QString::fromUtf8(row.caption));
        *row.text = MakeControl<QLineEdit>(FrFont, row.textName, {3600, top - 30, 4900, 300});
        (*row.text)->setReadOnly(true);
        *row.button = MakeControl<QPushButton>(FrFont, row.buttonName, {8640, top - 60, 1500, 375},
                                               QStringLiteral("Выбрать"));
        *row.holder = MakeControl<QLabel>(FrFont, row.holderName);
        (*row.holder)->hide();
        top += 450;
    }
}
