// The Settings page's handlers: which of them mark the settings as changed,
// and how the values travel between the controls and AppState.
#include "app/CatalogCommands.h"
#include "app/DriveCombo.h"
#include "app/DropDownCombo.h"
#include "app/FailureReport.h"
#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/LangPackApply.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "app/Page.h"
#include "app/SettingsPage.h"
#include "platform/BgrColor.h"
#include "platform/ProgramFolder.h"
#include "settings/DrivesMod.h"
#include "settings/LangPack.h"
#include "settings/Settings.h"
#include "storage/Backups.h"
#include "storage/CatalogFiles.h"
#include "widgets/Dialogs.h"
#include "widgets/Printers.h"
#include "widgets/Twips.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

// Carries the settings between the page's controls and AppState and runs the page's commands.
// Connect needs the controls to exist already. Most edits reach the state at once through signals;
// three boxes are also handled when they lose the focus, by way of eventFilter, where their text
// is checked or completed. ShowSettings and Build go the other way, and since filling a control
// can fire the same signals, they copy values first or block signals. m_bSettingsSaved becomes
// true in Build and after a successful save, and handlers here set it false.
void SettingsPage::Connect()
{
    connect(m_c.ComNewBD, &QPushButton::clicked, this, &SettingsPage::ComNewBD_Click);
    connect(m_c.ComOpenBD, &QPushButton::clicked, this, &SettingsPage::ComOpenBD_Click);
    connect(m_c.ComCompact, &QPushButton::clicked, this, &SettingsPage::ComCompact_Click);
    connect(m_c.ComCompactA, &QPushButton::clicked, this, &SettingsPage::ComCompactA_Click);
    connect(m_c.ComOptSave, &QPushButton::clicked, this, &SettingsPage::ComOptSave_Click);
    connect(m_c.ComUpDownHid, &QPushButton::clicked, this, &SettingsPage::ComUpDownHid_Click);
    connect(m_c.ComMarkAll, &QPushButton::clicked, this, &SettingsPage::ComMarkAll_Click);
    connect(m_c.ComUnmarkAll, &QPushButton::clicked, this, &SettingsPage::ComUnmarkAll_Click);
    // The clicked signal comes from the user and not from setChecked, so ShowSettings can set this
    // box without marking the settings as changed.
    connect(m_c.CheckLoadLastBD, &QCheckBox::clicked, this, &SettingsPage::CheckLoadLastBD_Click);
    connect(m_c.ComLangOk, &QPushButton::clicked, this, &SettingsPage::ComLangOk_Click);
    connect(m_c.ComFontV, &QPushButton::clicked, this, &SettingsPage::ComFontV_Click);
    connect(m_c.ComFontH, &QPushButton::clicked, this, &SettingsPage::ComFontH_Click);
    connect(m_c.ComFontLV, &QPushButton::clicked, this, &SettingsPage::ComFontLV_Click);
    connect(m_c.CommandHid, &QPushButton::clicked, this, &SettingsPage::CommandHid_Click);
    connect(m_c.ComRestoreBD, &QPushButton::clicked, this, &SettingsPage::ComRestoreBD_Click);
    // Both lines hold words from the language pack, so they are written anew when another pack is
    // applied.
    connect(&m_form, &FrmMain::PackApplied, this, &SettingsPage::ShowBackupLine);
    connect(&m_form, &FrmMain::PackApplied, this, &SettingsPage::ShowDriveAndPrinter);
    connect(m_c.ComboCDHid, &QComboBox::editTextChanged, this, &SettingsPage::ComboCDHid_Change);
    // The cast is unchecked: ComboCDHid has to be created as a DropDownCombo.
    connect(static_cast<DropDownCombo *>(m_c.ComboCDHid), &DropDownCombo::DropDown, this,
            &SettingsPage::ComboCDHid_DropDown);
    // Unlike clicked, toggled also follows setChecked, so changes made by code reach the state
    // too. It stays silent when the box already has that value.
    connect(m_c.CheckSavBigPix, &QCheckBox::toggled, this,
            [this](bool on) { m_state.ChooseSaveBigPix(on); });
    for (int i = 0; i < SettingsState::kExportCount; ++i)
        connect(m_c.Ch[size_t(i)], &QCheckBox::toggled, this,
                [this, i](bool on) { m_state.ChooseExport(i, on); });
    connect(m_c.ChSheet, &QCheckBox::toggled, this,
            [this](bool on) { m_state.ChooseExportSheet(on); });
    connect(m_c.TextQJPGHid, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.ChooseJpegQualityText(text); });
    connect(m_c.TextLoanDays, &QLineEdit::textChanged, this, [this](const QString &text) {
        // An emptied box is written as 0, so that the period read before is dropped.
        m_state.g_lLoanDays = std::max(0, int(VbVal(text)));
        m_state.m_sLoanDays = QString::number(m_state.g_lLoanDays);
    });
    connect(m_c.cboPrinterHid, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // "Null" is how the settings say "no printer", whatever the pack shows.
        m_state.ChoosePrinter(text == NoPrinterText() ? QStringLiteral("Null") : text);
    });
    connect(m_c.ComboLangHid, &QComboBox::editTextChanged, this,
            [this](const QString &text) { m_state.ChooseLanguage(text); });
    // A language picked from the list takes effect at once, without waiting for the box to lose
    // the focus.
    connect(m_c.ComboLangHid, &QComboBox::activated, this, [this] { ComboLangHid_LostFocus(); });
    for (QWidget *w :
         {static_cast<QWidget *>(m_c.TextQJPGHid), static_cast<QWidget *>(m_c.cboPrinterHid),
          static_cast<QWidget *>(m_c.ComboLangHid)})
        w->installEventFilter(this);
}

bool SettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
    {
        if (watched == m_c.TextQJPGHid)
            TextQJPGHid_LostFocus();
        else if (watched == m_c.cboPrinterHid)
            cboPrinterHid_LostFocus();
        else if (watched == m_c.ComboLangHid)
            ComboLangHid_LostFocus();
    }
    // The base class answers false, so the box still handles its own loss of focus.
    return QObject::eventFilter(watched, event);
}

void SettingsPage::Build(int)
{
    // Each visit starts as saved. The refill below blocks the drive box's signals, otherwise
    // ComboCDHid_Change would set this back to false.
    m_state.m_bSettingsSaved = true;
    m_form.SetEditorPages(false, false);
    // Called directly and not through ShowDriveAndPrinter, which may skip the work while
    // FrameOption is hidden, and the frame is shown only further down.
    FillDriveAndPrinter();
    ShowFonts();
    ShowDatabaseLabels();
    m_form.FrameOption->show();
    m_form.UnloadSplash();
}

void SettingsPage::TearDown()
{
    m_c.ComCompact->setEnabled(true);
}

void SettingsPage::ShowDatabaseLabels()
{
    // With no catalogue path the two catalogue labels keep their text; the size of the people file
    // is refreshed either way.
    if (!m_state.g_sCatalogPath.isEmpty())
    {
        m_c.LabelCurrBDHid->setText(m_state.g_sCatalogPath);
        m_c.LBDSizeHid->setText(FileSizeKbText(m_state.g_sCatalogPath));
    }
    const QString people = m_state.g_sPeoplePath.isEmpty()
                               ? ProgramFile(QStringLiteral("people.mdb"))
                               : m_state.g_sPeoplePath;
    m_c.LABDSizeHid->setText(FileSizeKbText(people));
}

void SettingsPage::ShowSettings()
{
    // This is a reference to the live state, not a copy: the handlers fired by the controls below
    // change what it reads.
    const SettingsState &s = m_state;
    m_c.TextQJPGHid->setText(s.m_sQJPG);
    {
        // Shown without marking the period as chosen: a file without it keeps its lines.
        const QString kept = m_state.m_sLoanDays;
        // A period of 0 is shown as an empty box. The text change runs the handler from Connect,
        // which overwrites m_sLoanDays; the line after puts the kept text back.
        m_c.TextLoanDays->setText(s.g_lLoanDays > 0 ? QString::number(s.g_lLoanDays) : QString());
        m_state.m_sLoanDays = kept;
    }
    m_c.CheckSavBigPix->setChecked(s.m_bSaveBigPix);
    m_c.CheckLoadLastBD->setChecked(s.m_bLoadLastBD);
    for (int i = 0; i < SettingsState::kExportCount; ++i)
        m_c.Ch[size_t(i)]->setChecked(s.m_abExport[size_t(i)]);
    m_c.ChSheet->setChecked(s.m_bExportSheet);
    // Both are copied before the box is touched: clear and addItems change its text, and each
    // change is passed to ChooseLanguage. Read afterwards, the last language could be an empty
    // text or the first entry of the list.
    const QString lastLang = s.m_sLastLang;
    const QStringList languages = s.m_asLanguages;
    m_c.ComboLangHid->clear();
    m_c.ComboLangHid->addItems(languages);
    m_c.ComboLangHid->setEditText(lastLang);
    ShowDriveAndPrinter();
    ShowFonts();
}

QString SettingsPage::NoDriveText() const
{
    return PackText(m_state, "Drive.None", QStringLiteral("(нет)"));
}

QString SettingsPage::NoPrinterText() const
{
    // These words are both shown and compared against, so showing and testing "no printer" must
    // both go through this method.
    return PackText(m_state, "Printer.None", QStringLiteral("(нет принтера)"));
}

void SettingsPage::ShowDriveAndPrinter()
{
    // Filling the boxes asks the system for its drives and printers (loading
    // the print service's plug-in); a hidden page leaves that to Build, unless
    // a printer is named: one that has gone must become "Null" now.
    const QString printer = m_state.m_sCurrentPrinter;
    if (m_form.FrameOption->isHidden() && (printer.isEmpty() || printer == QLatin1String("Null")))
        return;
    FillDriveAndPrinter();
}

void SettingsPage::FillDriveAndPrinter()
{
    {
        // Without the blocker the refill would run ComboCDHid_Change, storing passing texts as the
        // drive and marking the settings as changed.
        QSignalBlocker block(m_c.ComboCDHid);
        FillCDDrives(*m_c.ComboCDHid, QString(), NoDriveText());
        m_c.ComboCDHid->setEditText(ShownCDdrive(m_state.m_sCDdrive, NoDriveText()));
    }
    // Copied first, because RefillPrinters empties the box and its signal overwrites the printer
    // in the state.
    const QString printer = m_state.m_sCurrentPrinter;
    const bool none = printer.isEmpty() || printer == QLatin1String("Null");
    RefillPrinters(none ? NoPrinterText() : printer);
}

void SettingsPage::ShowFonts()
{
    m_c.LblFontVHid->setFont(m_state.m_fontV);
    m_c.LblFontHHid->setFont(m_state.m_fontH);
    m_c.LblFontLVHid->setFont(m_state.m_fontLV);
    m_c.TextFontV->setText(FontDescription(m_state.m_fontV));
    m_c.TextFontH->setText(FontDescription(m_state.m_fontH));
    m_c.TextFontLV->setText(FontDescription(m_state.m_fontLV));
}

void SettingsPage::RefillPrinters(const QString &text)
{
    // This box is not blocked: the state follows each passing text, and the setEditText below
    // brings it to the wanted printer.
    m_c.cboPrinterHid->clear();
    m_c.cboPrinterHid->addItems(InstalledPrinters());
    m_c.cboPrinterHid->addItem(NoPrinterText());
    m_c.cboPrinterHid->setEditText(text);
    // SelectPrinter answers true when the printer cannot be selected. The box then falls back to
    // the "no printer" words, and the signal from that change stores "Null" in the state.
    if (text != NoPrinterText() && text != QLatin1String("Null") && SelectPrinter(text))
        m_c.cboPrinterHid->setEditText(NoPrinterText());
}

void SettingsPage::ComNewBD_Click()
{
    ::ComNewBD(m_state, m_form.Catalog());
}

void SettingsPage::ComOpenBD_Click()
{
    // The user stays on this page: the size and the copies shown must be the
    // new catalogue's.
    if (::ComOpenBD(m_state, m_form.Catalog()))
    {
        ShowDatabaseLabels();
        ShowBackupState();
    }
}

void SettingsPage::ComCompact_Click()
{
    // A verified copy first: compaction rewrites the whole file.
    BackUpBefore(m_state.g_sCatalogPath, Backups::kCatalogPrefix);
    ::ComCompact(m_state, m_form.Catalog());
}

void SettingsPage::ComCompactA_Click()
{
    // The copy of the people file goes into the open catalogue's backup folder, under a prefix of
    // its own.
    BackUpBefore(m_state.g_sPeoplePath, Backups::kPeoplePrefix);
    ::ComCompactA(m_state, m_form.Catalog());
}

void SettingsPage::BackUpBefore(const QString &path, const char *prefix)
{
    // A daily copy still running is finished first, so that two copies are not written at the same
    // time.
    WaitForBackup();
    // The backup folder is derived from the catalogue's path, so without one there is nowhere to
    // put a copy, not even of the people file.
    if (path.isEmpty() || !QFileInfo(path).isFile() || m_state.g_sCatalogPath.isEmpty())
        return;
    Hourglass busy;
    const QString folder = Backups::FolderFor(m_state.g_sCatalogPath);
    const Status status =
        Backups::Make(path, folder, QLatin1String(prefix), QDateTime::currentDateTime());
    // Rotation follows only a copy that succeeded; after a failure the existing copies are left as
    // they are.
    if (status)
        Backups::Rotate(folder, QLatin1String(prefix));
    // A copy that cannot be written never stops the compaction; the page says so.
    ShowBackupState(status);
}

void SettingsPage::ComOptSave_Click()
{
    Hourglass busy;
    // The list's columns may have been dragged wider or narrower.
    const std::vector<int> widths =
        m_form.PageFor(1) ? m_form.PageFor(1)->ListColumnWidths() : std::vector<int>();
    // Columns count from 1 and widths from 0, so column 5 takes widths[4]. Column 6 keeps its
    // stored width but still has its place in the list: column 7 takes widths[6].
    for (int n = 1; n <= 18 && n <= int(widths.size()); ++n)
    {
        if (n != 6)
            m_state.m_aListColumns[size_t(n)].width = widths[size_t(n - 1)];
    }
    // A settings file that could not be read is kept for the user to mend or
    // remove; saving would write over it.
    for (const QString &path : {ProgramFile(QStringLiteral("global.ini")), m_state.g_sIniPath})
    {
        if (!m_state.m_asReportedUnreadable.contains(path))
            continue;
        TheDialogs().MsgBox(PackText(m_state, "Lang.SettingsUnreadable",
                                     QStringLiteral("Файл настроек не прочитан и оставлен без "
                                                    "изменений:")) +
                                QStringLiteral("\r\n") + QDir::toNativeSeparators(path),
                            Dialogs::vbOKOnly | Dialogs::vbExclamation);
        return;
    }
    const Status saved = SaveSettings(m_state);
    if (!saved)
    {
        // The page stays unsaved, so leaving it still asks.
        ReportFailure(m_state, saved, Dialogs::vbOKOnly | Dialogs::vbCritical);
        return;
    }
    // Reached only when the files were written; the early returns above leave the flag as it was.
    m_state.m_bSettingsSaved = true;
}

void SettingsPage::ComUpDownHid_Click()
{
    m_state.g_bExportExpanded = !m_state.g_bExportExpanded;
    const QRect g = m_c.FrExport->geometry();
    // The heights are in twips, 1440 to the inch: at 96 pixels per inch 765 gives 51 pixels folded
    // and 2475 gives 165 unfolded.
    const int height = Twips::ToPixelsY(m_state.g_bExportExpanded ? 2475 : 765);
    m_c.FrExport->setGeometry(g.x(), g.y(), g.width(), height);
    m_c.ComUpDownHid->setText(m_state.g_bExportExpanded ? QStringLiteral("^")
                                                        : QStringLiteral("v"));
    // The unfolded frame may reach over its neighbours, so it is brought to the front.
    m_c.FrExport->raise();
}

void SettingsPage::ComMarkAll_Click()
{
    // Each box that changes stores its own value through the toggled handler. ChSheet is not part
    // of Ch and keeps its mark.
    for (QCheckBox *box : m_c.Ch)
        box->setChecked(true);
}

void SettingsPage::ComUnmarkAll_Click()
{
    for (QCheckBox *box : m_c.Ch)
        box->setChecked(false);
}

void SettingsPage::CheckLoadLastBD_Click()
{
    m_state.ChooseLoadLastBD(m_c.CheckLoadLastBD->isChecked());
    m_state.m_bSettingsSaved = false;
}

void SettingsPage::TextQJPGHid_LostFocus()
{
    const double value = VbVal(m_c.TextQJPGHid->text());
    // Written as a negated range so that a value that is not a number fails too. 1 and 100 are
    // kept, while 0 and 101 become 80.
    if (!(value >= 1 && value <= 100))
        m_c.TextQJPGHid->setText(QStringLiteral("80"));
    // The box is read again because its text may just have been replaced by 80.
    m_state.ChooseJpegQuality(m_c.TextQJPGHid->text());
    m_state.m_bSettingsSaved = false;
}

void SettingsPage::cboPrinterHid_LostFocus()
{
    const QString name = m_c.cboPrinterHid->currentText();
    // Nothing to look up here: the text handler from Connect has already stored "Null" for either
    // spelling.
    if (name == QLatin1String("Null") || name == NoPrinterText())
        return;
    if (SelectPrinter(name))
    {
        ShowMessage(m_state, kMsgNoSuchPrinter, Dialogs::vbOKOnly);
        // Changing the text also runs that handler, so the state holds "Null" and not the unknown
        // name.
        m_c.cboPrinterHid->setEditText(NoPrinterText());
        return;
    }
    m_state.ChoosePrinter(name);
    m_state.m_bSettingsSaved = false;
}

void SettingsPage::ComboCDHid_Change()
{
    // StoredCDdrive is the counterpart of ShownCDdrive in FillDriveAndPrinter. Both are given the
    // same "no drive" words, so the shown wording can be told from a drive.
    m_state.ChooseCDdrive(
        StoredCDdrive(m_c.ComboCDHid->currentText(), m_state.m_sCDdrive, NoDriveText()));
    m_state.m_bSettingsSaved = false;
}

void SettingsPage::ComboCDHid_DropDown()
{
    {
        // The drives are read anew each time the list opens. Signals are blocked during the
        // refill, so the text left in the box is stored once, by the call after this block.
        QSignalBlocker block(m_c.ComboCDHid);
        FillCDDrives(*m_c.ComboCDHid, QString(), NoDriveText());
    }
    m_state.ChooseCDdrive(
        StoredCDdrive(m_c.ComboCDHid->currentText(), m_state.m_sCDdrive, NoDriveText()));
    m_state.m_bSettingsSaved = false;
}

void SettingsPage::ComboLangHid_LostFocus()
{
    const QString name = m_c.ComboLangHid->currentText();
    m_state.ChooseLanguage(name);
    // The index ties a language's name to its file in m_asLanguageFiles. The first exact match
    // wins; a typed name that is not in the list leaves the pack file as it was.
    for (int i = 0; i < m_state.m_asLanguages.size(); ++i)
    {
        if (m_state.m_asLanguages.at(i) == name)
        {
            // An empty file entry names no pack (not the program folder).
            const QString file = m_state.m_asLanguageFiles.value(i);
            m_state.UseLangFile(file.isEmpty() ? QString() : ProgramFile(file));
            break;
        }
    }
    m_state.m_bSettingsSaved = false;
}

void SettingsPage::ComLangOk_Click()
{
    m_form.ComLangOk(true);
}

void SettingsPage::ChooseFont(int which)
{
    // Both arrays are indexed by which, so their order must agree and which must be 0, 1 or 2, as
    // the three font handlers pass it.
    SettingsFont *fonts[] = {&m_state.m_fontV, &m_state.m_fontH, &m_state.m_fontLV};
    uint32_t *colors[] = {&m_state.g_lVFontColor, &m_state.g_lHFontColor, &m_state.g_lLVFontColor};
    uint32_t &color = *colors[which];
    // color refers to the state itself, so a 0 becomes 1 there even if the dialog is then
    // cancelled.
    if (color == 0)
        color = 1;
    Dialogs::FontChoice choice{*fonts[which], BgrToQColor(color), which == 0};
    // The dialog works on choice, a separate value; font and colour reach the state only when it
    // is accepted.
    if (TheDialogs().ChooseFont(choice))
    {
        *fonts[which] = choice.font;
        color = QColorToBgr(choice.color);
        ShowFonts();
    }
    m_state.m_bSettingsSaved = false;
}

void SettingsPage::ComFontV_Click()
{
    ChooseFont(0);
}

void SettingsPage::ComFontH_Click()
{
    ChooseFont(1);
}

void SettingsPage::ComFontLV_Click()
{
    ChooseFont(2);
    // Sent after ChooseFont returns, so whoever redraws the list finds the new font and colour
    // already in the state.
    m_form.Notice().ListLookChanged();
}

void SettingsPage::CommandHid_Click()
{
    WriteControlsList(m_form.window(), ProgramFile(QStringLiteral("controls.txt")));
}

void SettingsPage::SavePageSettings()
{
    // Uses the button's own handler, so the check for unreadable files and the failure messages
    // apply here too. Nothing is returned: a caller can tell from m_bSettingsSaved whether the
    // save went through.
    ComOptSave_Click();
}

void SettingsPage::FoldExportFields()
{
    // The handler switches between folded and unfolded, so calling it on a folded list would open
    // it.
    if (m_state.g_bExportExpanded)
        ComUpDownHid_Click();
}
