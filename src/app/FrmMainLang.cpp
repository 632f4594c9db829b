// Settings reading and language packs as they touch the whole window.
#include "app/FrmMain.h"

#include "app/AccessibleNames.h"
#include "app/Hourglass.h"
#include "app/LangPackApply.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "app/Page.h"
#include "app/QtTranslations.h"
#include "app/SettingsPage.h"
#include "app/WriteFailureText.h"
#include "platform/AtomicFile.h"
#include "platform/MessageIds.h"
#include "platform/ProgramFolder.h"
#include "settings/LangPack.h"
#include "settings/Settings.h"
#include "storage/Database.h"
#include "widgets/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QRegularExpression>

namespace
{

constexpr char kBuiltInLangFile[] = ":/res/rus.lng";

// The file to name when the pack in the settings cannot be read: the pack
// itself, or the settings file when that names no pack at all (damaged,
// empty, or not a file).
QString UnreadableLangSource(const AppState &s)
{
    const QString file = QFileInfo(s.g_sLangFile).fileName();
    if (!file.isEmpty() && s.m_asLanguageFiles.contains(file))
        return s.g_sLangFile;
    return s.g_sIniPath;
}

// Names an unreadable settings file or pack, once in a run.
void ReportUnreadable(AppState &s, const QString &path)
{
    // Told already, and kept writable: the settings may be saved once there is room.
    if (s.m_asReportedUnreadable.contains(path) || s.m_asNotWritten.contains(path))
        return;
    s.m_asReportedUnreadable << path;
    const QString what =
        path == s.g_sIniPath
            ? PackText(s, "Lang.SettingsUnreadable",
                       QStringLiteral("Файл настроек не прочитан и оставлен без изменений:"))
            : s.g_asMsg[kMsgLanguageFileMissing];
    TheDialogs().MsgBox(what + QStringLiteral("\r\n") + QDir::toNativeSeparators(path),
                        Dialogs::vbOKOnly | Dialogs::vbExclamation);
}

} // namespace

class FrmMain::LangHost : public SettingsHost
{
public:
    explicit LangHost(FrmMain &form) : m_form(form) {}
    void ApplyLanguagePack() override { m_form.ComLangOk(); }

private:
    FrmMain &m_form;
};

void FrmMain::ReadSettings(const QString &name)
{
    LangHost host(*this);
    ::ReadSettings(m_state, name, &host);
    m_settings->ShowSettings();
    emit ListColumnsChanged();
}

void FrmMain::ComLangOk(bool chosen)
{
    AppState &s = m_state;
    if (s.m_asLanguages.filter(QRegularExpression(QStringLiteral("\\S"))).isEmpty())
        s.OfferBuiltInLanguages();
    LangPack pack;
    if (!LangFileExists(s.g_sLangFile) || !pack.Load(s.g_sLangFile))
    {
        // A pack chosen on the page is missing, whatever its entry names; the
        // settings file is blamed only when it is being read.
        const QString unreadable = chosen ? s.g_sLangFile : UnreadableLangSource(s);
        const bool settingsUnreadable = !chosen && unreadable == s.g_sIniPath;
        if (!s.m_sAppliedLangFile.isEmpty())
        {
            // The pack in use stays, for the window and for the texts read later.
            s.UseLangFile(s.m_sAppliedLangFile);
            if (settingsUnreadable)
                ReportUnreadable(s, unreadable);
            else
                ShowMessage(s, kMsgLanguageFileMissing, Dialogs::vbOKOnly);
            return;
        }
        // Without a pack every message would be empty: the built-in Russian
        // pack stands in, and the unreadable file is left as it is.
        if (!pack.Load(QString::fromLatin1(kBuiltInLangFile)))
            return;
        s.UseLangFile(QString::fromLatin1(kBuiltInLangFile));
        LoadMessageTable(s.g_asMsg, pack);
        ReportUnreadable(s, unreadable);
    }
    Hourglass busy;
    setUpdatesEnabled(false);
    std::vector<LangComboRule> combos;
    for (const auto &page : m_ownedPages)
    {
        const std::vector<LangComboRule> rules = page->LangComboRules();
        combos.insert(combos.end(), rules.begin(), rules.end());
    }
    ApplyLangPack(this, pack, LangScope::MainWindow, combos);
    InstallQtTranslations(s.g_sLangFile);
    for (int n = 1; n < s.g_iColNN && n < int(s.m_aListColumns.size()); ++n)
        s.m_aListColumns[size_t(n)].header = pack.Read(QStringLiteral("ListView.CH%1").arg(n));
    LoadMessageTable(s.g_asMsg, pack);
    s.m_sViewCaption = FrameView->title();
    s.m_sActerCaption = FrameActer->title();
    const Page *people = PageFor(5);
    const std::optional<QString> mark = people ? people->MarkCountCaption() : std::nullopt;
    s.m_sMarkCaption = mark.value_or(pack.Read(QStringLiteral("LActMarkCount.Caption")));
    s.m_sAppliedLangFile = s.g_sLangFile;
    setUpdatesEnabled(true);
    emit ListColumnsChanged();
    NameInputsByLabels(*this, s);
    emit PackApplied();
}

// Language packs and read.me come with the program; a fresh program folder
// gets them, the default settings, an empty catalogue and an empty people
// register, as an installation carries them.
void FrmMain::PrepareFirstStart()
{
    AppState &s = m_state;
    QStringList failures;
    const auto note = [&](const QString &path, const Status &status) {
        if (status)
            return;
        s.m_asNotWritten << path;
        failures << WriteFailureLine(s, path, status.error);
    };
    for (const char *name : {"rus.lng", "eng.lng", "read.me"})
    {
        const QString target = ProgramFile(QLatin1String(name));
        QFile source(QStringLiteral(":/res/") + QLatin1String(name));
        if (QFileInfo::exists(target) || !source.open(QIODevice::ReadOnly))
            continue;
        note(target, WriteFileAtomically(target, source.readAll()));
    }
    if (!QFileInfo::exists(ProgramFile(QStringLiteral("global.ini"))))
    {
        note(ProgramFile(QStringLiteral("global.ini")),
             WriteDefaultSettings(QStringLiteral("global.ini")));
        const QString catalog = ProgramFile(QStringLiteral("tvk.mdb"));
        if (!QFileInfo::exists(catalog))
            note(catalog, WriteTemplate(kCatalogTemplate, catalog));
        const QString people = ProgramFile(QStringLiteral("people.mdb"));
        if (!QFileInfo::exists(people))
            note(people, WriteTemplate(kPeopleTemplate, people));
    }
    // Nothing else tells the user why the program starts without its files;
    // the steps that miss them later stay quiet about them.
    if (!failures.isEmpty())
        TheDialogs().MsgBox(PackText(s, "Start.NotWritten",
                                     QStringLiteral("Не удалось записать в папку программы %1:"))
                                    .arg(QDir::toNativeSeparators(ProgramFolder())) +
                                QStringLiteral("\r\n") + failures.join(QStringLiteral("\r\n")),
                            Dialogs::vbOKOnly | Dialogs::vbCritical);
}

void FrmMain::DefaultViewCaption(const QString &title)
{
    if (FrameView->title().isEmpty())
        FrameView->setTitle(title);
    if (m_state.m_sViewCaption.isEmpty())
        m_state.m_sViewCaption = FrameView->title();
}

void FrmMain::DefaultActerCaptions(const QString &title, const QString &mark)
{
    if (FrameActer->title().isEmpty())
        FrameActer->setTitle(title);
    if (m_state.m_sActerCaption.isEmpty())
        m_state.m_sActerCaption = FrameActer->title();
    if (m_state.m_sMarkCaption.isEmpty())
        m_state.m_sMarkCaption = mark;
}
