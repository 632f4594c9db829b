#include "app/SettingsPage.h"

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

template <typename W> W *Make(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if constexpr (std::is_same_v<W, QGroupBox>)
        w->setTitle(text);
    else if constexpr (std::is_base_of_v<QLabel, W> || std::is_base_of_v<QAbstractButton, W>)
        w->setText(text);
    return w;
}

void Place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::Rect(left, top, width, height));
}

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
    ComOptSave = Make<QPushButton>(page, "ComOptSave", QStringLiteral("Сохранить в tvk.ini"));
    Place(ComOptSave, 7200, 7440, 3255, 450);
    ComOptSave->setEnabled(false);
    CommandHid = Make<QPushButton>(page, "CommandHid", QStringLiteral("Controls.txt"));
    Place(CommandHid, 120, 7440, 1500, 450);
    CommandHid->hide();
    FrExport->raise();
    Connect();
}

void SettingsPage::BuildDatabaseFrame()
{
    FrameBD = Make<QGroupBox>(m_form.FrameOption, "FrameBD", QStringLiteral("Базы данных"));
    Place(FrameBD, 120, 240, 10335, 1500);
    ComNewBD = Make<QPushButton>(FrameBD, "ComNewBD", QStringLiteral("создать новую БД"));
    Place(ComNewBD, 120, 300, 2460, 375);
    ComOpenBD = Make<QPushButton>(FrameBD, "ComOpenBD", QStringLiteral("Открыть БД"));
    Place(ComOpenBD, 2640, 300, 2460, 375);
    ComCompact = Make<QPushButton>(FrameBD, "ComCompact", QStringLiteral("Сжать БД"));
    Place(ComCompact, 5160, 300, 2460, 375);
    ComCompactA = Make<QPushButton>(FrameBD, "ComCompactA", QStringLiteral("Сжать базу актеров"));
    Place(ComCompactA, 7680, 300, 2460, 375);
    LCurrBD = Make<QLabel>(FrameBD, "LCurrBD", QStringLiteral("Загруженная БД: "));
    Place(LCurrBD, 120, 780, 1800, 255);
    LabelCurrBDHid = Make<QLabel>(FrameBD, "LabelCurrBDHid");
    Place(LabelCurrBDHid, 1920, 780, 8295, 255);
    LBDSize = Make<QLabel>(FrameBD, "LBDSize", QStringLiteral("Размер БД (Kб):"));
    Place(LBDSize, 120, 1110, 2200, 255);
    LBDSizeHid = Make<QLabel>(FrameBD, "LBDSizeHid");
    Place(LBDSizeHid, 2340, 1110, 1300, 255);
    LABDSize = Make<QLabel>(FrameBD, "LABDSize", QStringLiteral("Размер базы актеров (Kб):"));
    Place(LABDSize, 5160, 1110, 2820, 255);
    LABDSizeHid = Make<QLabel>(FrameBD, "LABDSizeHid");
    Place(LABDSizeHid, 8040, 1110, 1300, 255);
}

void SettingsPage::BuildGlobalFrame()
{
    FrGlobal = Make<QGroupBox>(m_form.FrameOption, "FrGlobal", QStringLiteral("Общие"));
    Place(FrGlobal, 120, 1800, 10335, 1860);
    CheckLoadLastBD =
        Make<QCheckBox>(FrGlobal, "CheckLoadLastBD",
                        QStringLiteral("Открывать окно просмотра каталога при запуске"));
    Place(CheckLoadLastBD, 120, 270, 6000, 300);
    CheckCDAutorun =
        Make<QCheckBox>(FrGlobal, "CheckCDAutorun", QStringLiteral("Запретить автозапуск CD"));
    Place(CheckCDAutorun, 6240, 270, 3975, 300);
    CheckCDAutorun->setChecked(true);
    CheckCDAutorun->setEnabled(false);
    LCD = Make<QLabel>(FrGlobal, "LCD",
                       QStringLiteral("Буква вашего CD привода для просмотра видео"));
    Place(LCD, 120, 660, 4860, 255);
    ComboCDHid = Make<DropDownCombo>(FrGlobal, "ComboCDHid");
    ComboCDHid->setEditable(true);
    ComboCDHid->setEditText(QStringLiteral("D:\\"));
    Place(ComboCDHid, 5040, 620, 1500, 315);
    LQJPG = Make<QLabel>(FrGlobal, "LQJPG", QStringLiteral("Процент сжатия JPEG (0-100)"));
    Place(LQJPG, 120, 1050, 4860, 255);
    TextQJPGHid = Make<QLineEdit>(FrGlobal, "TextQJPGHid");
    TextQJPGHid->setText(QStringLiteral("80"));
    TextQJPGHid->setAlignment(Qt::AlignRight);
    TextQJPGHid->setMaxLength(3);
    Place(TextQJPGHid, 5040, 1010, 600, 300);
    CheckSavBigPix = Make<QCheckBox>(
        FrGlobal, "CheckSavBigPix",
        QStringLiteral("Сохранять в базе кадры с реальным разрешением, а не уменьшенные"));
    Place(CheckSavBigPix, 120, 1440, 10095, 300);
}

void SettingsPage::BuildExportFrame()
{
    FrExport = Make<QGroupBox>(m_form.FrameOption, "FrExport", QStringLiteral("Экспорт"));
    Place(FrExport, 120, 3720, 10335, 765);
    FrExport->setAutoFillBackground(true);
    for (int i = 0; i < SettingsState::kExportCount; ++i)
    {
        const ExportBox &box = kExportBoxes[i];
        QCheckBox *check = Make<QCheckBox>(FrExport, SettingsState::kExportKeys[size_t(i)],
                                           QString::fromUtf8(box.caption));
        Place(check, box.left, box.top, box.width, 285);
        check->setChecked(true);
        Ch[size_t(i)] = check;
    }
    ComMarkAll = Make<QPushButton>(FrExport, "ComMarkAll", QStringLiteral("Все"));
    Place(ComMarkAll, 5820, 2070, 1500, 315);
    ComUnmarkAll = Make<QPushButton>(FrExport, "ComUnmarkAll", QStringLiteral("Ничего"));
    Place(ComUnmarkAll, 7980, 2070, 1500, 315);
    ComUpDownHid = Make<QPushButton>(FrExport, "ComUpDownHid", QStringLiteral("v"));
    Place(ComUpDownHid, 9840, 270, 375, 375);
}

void SettingsPage::BuildLanguageFrame()
{
    FrLang = Make<QGroupBox>(m_form.FrameOption, "FrLang",
                             QStringLiteral("Выбор языка интерфейса (Language) "));
    Place(FrLang, 120, 4560, 5100, 900);
    ComboLangHid = Make<QComboBox>(FrLang, "ComboLangHid");
    ComboLangHid->setEditable(true);
    ComboLangHid->setEditText(QStringLiteral("Русский"));
    Place(ComboLangHid, 120, 390, 2800, 315);
    ComLangOk = Make<QPushButton>(FrLang, "ComLangOk", QStringLiteral("Поменять"));
    Place(ComLangOk, 3060, 360, 1900, 375);
}

void SettingsPage::BuildPrinterFrame()
{
    FrPrinter = Make<QGroupBox>(m_form.FrameOption, "FrPrinter", QStringLiteral("Принтер"));
    Place(FrPrinter, 5340, 4560, 5115, 900);
    LPrinter = Make<QLabel>(FrPrinter, "LPrinter", QStringLiteral("Текущий принтер"));
    Place(LPrinter, 120, 420, 1980, 255);
    cboPrinterHid = Make<QComboBox>(FrPrinter, "cboPrinterHid");
    cboPrinterHid->setEditable(true);
    cboPrinterHid->setEditText(QStringLiteral("Null"));
    Place(cboPrinterHid, 2160, 390, 2835, 315);
}

void SettingsPage::BuildFontFrame()
{
    FrFont = Make<QGroupBox>(m_form.FrameOption, "FrFont", QStringLiteral("Шрифты"));
    Place(FrFont, 120, 5520, 10335, 1740);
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
        *row.label = Make<QLabel>(FrFont, row.labelName, QString::fromUtf8(row.caption));
        Place(*row.label, 120, top, 3400, 255);
        *row.text = Make<QLineEdit>(FrFont, row.textName);
        (*row.text)->setReadOnly(true);
        Place(*row.text, 3600, top - 30, 4900, 300);
        *row.button = Make<QPushButton>(FrFont, row.buttonName, QStringLiteral("Выбрать"));
        Place(*row.button, 8640, top - 60, 1500, 375);
        *row.holder = Make<QLabel>(FrFont, row.holderName);
        (*row.holder)->hide();
        top += 450;
    }
}
