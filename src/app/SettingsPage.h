#pragma once

#include "app/Page.h"

#include "platform/Status.h"
#include "settings/SettingsState.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <array>

class FrmMain;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct AppState;

// The controls of the Settings page, by their given names.
struct SettingsControls
{
    QGroupBox *FrameBD = nullptr;
    QPushButton *ComNewBD = nullptr;
    QPushButton *ComOpenBD = nullptr;
    QPushButton *ComCompact = nullptr;
    QPushButton *ComCompactA = nullptr;
    QLabel *LCurrBD = nullptr;
    QLabel *LabelCurrBDHid = nullptr;
    QLabel *LBDSize = nullptr;
    QLabel *LBDSizeHid = nullptr;
    QLabel *LABDSize = nullptr;
    QLabel *LABDSizeHid = nullptr;

    QGroupBox *FrGlobal = nullptr;
    QCheckBox *CheckLoadLastBD = nullptr;
    QLabel *LCD = nullptr;
    QComboBox *ComboCDHid = nullptr;
    QLabel *LQJPG = nullptr;
    QLineEdit *TextQJPGHid = nullptr;
    QCheckBox *CheckSavBigPix = nullptr;
    QCheckBox *CheckCDAutorun = nullptr;
    QLabel *LLoanDays = nullptr;
    QLineEdit *TextLoanDays = nullptr;

    QGroupBox *FrExport = nullptr;
    std::array<QCheckBox *, SettingsState::kExportCount> Ch{};
    QCheckBox *ChSheet = nullptr;
    QPushButton *ComMarkAll = nullptr;
    QPushButton *ComUnmarkAll = nullptr;
    QPushButton *ComUpDownHid = nullptr;

    QGroupBox *FrLang = nullptr;
    QComboBox *ComboLangHid = nullptr;
    QPushButton *ComLangOk = nullptr;

    QGroupBox *FrPrinter = nullptr;
    QLabel *LPrinter = nullptr;
    QComboBox *cboPrinterHid = nullptr;

    QGroupBox *FrFont = nullptr;
    QLabel *LVFont = nullptr;
    QLabel *LHFont = nullptr;
    QLabel *LLVFont = nullptr;
    QPushButton *ComFontV = nullptr;
    QPushButton *ComFontH = nullptr;
    QPushButton *ComFontLV = nullptr;
    QLineEdit *TextFontV = nullptr;
    QLineEdit *TextFontH = nullptr;
    QLineEdit *TextFontLV = nullptr;
    QLabel *LblFontVHid = nullptr;
    QLabel *LblFontHHid = nullptr;
    QLabel *LblFontLVHid = nullptr;

    QPushButton *ComOptSave = nullptr;
    QPushButton *CommandHid = nullptr;
    // Backups of the catalogue: the newest copy's time or why none was written.
    QPushButton *ComRestoreBD = nullptr;
    QLabel *LBackupHid = nullptr;
};

// The Settings page on FrameOption: database commands, general options, the
// export fields, the language, the printer and the three fonts. The values
// live in AppState; the controls show them and every handler writes back.
class SettingsPage : public QObject, public Page
{
    Q_OBJECT

public:
    explicit SettingsPage(FrmMain &form);
    ~SettingsPage() override;

    void Build(int number) override;
    void TearDown() override;

    // Shows the values of the state in the controls (after settings were read).
    void ShowSettings();
    // The database labels: catalogue path and the two sizes in KB.
    void ShowDatabaseLabels();

    // Saves the settings as the page's save button does (the page switch's
    // answer Yes to unsaved settings).
    void SavePageSettings();
    // Folds the export field list away (the page switch leaves it folded).
    void FoldExportFields();
    // The controls, for what drives them as the user does.
    const SettingsControls &Controls() const { return m_c; }

    QString NotRestoredText(const QString &copy, const Status &restored) const;

    // The daily copy of the catalogue and of people.mdb, made in the
    // background on a connection of its own; its outcome shows in LBackupHid.
    void StartDailyBackup();
    // LBackupHid after a copy was made (or not): the newest copy's time, or
    // the reason the last one could not be written.
    void ShowBackupState(const Status &lastAttempt = Status::Ok());
    // LBackupHid anew in the pack's words, keeping the last outcome.
    void ShowBackupLine();
    // Waits for a backup still running (at shutdown, before a compaction).
    void WaitForBackup();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Handlers, reached through their controls.
    void ComNewBD_Click();
    void ComOpenBD_Click();
    void ComCompact_Click();
    void ComCompactA_Click();
    void ComOptSave_Click();
    void ComUpDownHid_Click();
    void ComMarkAll_Click();
    void ComUnmarkAll_Click();
    void CheckLoadLastBD_Click();
    void TextQJPGHid_LostFocus();
    void cboPrinterHid_LostFocus();
    void ComboCDHid_Change();
    void ComboCDHid_DropDown();
    void ComboLangHid_LostFocus();
    void ComLangOk_Click();
    void ComFontV_Click();
    void ComFontH_Click();
    void ComFontLV_Click();
    void CommandHid_Click();
    void ComRestoreBD_Click();

    void BuildDatabaseFrame();
    void BuildGlobalFrame();
    void BuildExportFrame();
    void BuildLanguageFrame();
    void BuildPrinterFrame();
    void BuildFontFrame();
    void Connect();
    void ShowFonts();
    void RefillPrinters(const QString &text);
    // The drive and printer boxes anew from the state, "none" in the pack's words.
    void ShowDriveAndPrinter();
    void FillDriveAndPrinter();
    QString NoDriveText() const;
    QString NoPrinterText() const;
    void ChooseFont(int which);
    void BackUpBefore(const QString &path, const char *prefix);

    FrmMain &m_form;
    AppState &m_state;
    SettingsControls m_c;
    QPointer<QThread> m_backupThread;
    QString m_sBackupError;
};
