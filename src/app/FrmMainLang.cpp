// Settings reading and language packs as they touch the whole window.
#include "app/FrmMain.h"

#include "app/Hourglass.h"
#include "app/LangPackApply.h"
#include "app/ModMSGBox.h"
#include "app/Page.h"
#include "app/QtTranslations.h"
#include "app/SettingsPage.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "settings/LangPack.h"
#include "settings/Settings.h"
#include "storage/Database.h"
#include "widgets/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>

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

void FrmMain::ComLangOk()
{
    AppState &s = m_state;
    LangPack pack;
    if (!LangFileExists(s.g_sLangFile) || !pack.Load(s.g_sLangFile))
    {
        ShowMessage(s, 18, Dialogs::vbOKOnly);
        return;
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
    setUpdatesEnabled(true);
    emit ListColumnsChanged();
}

// Language packs and read.me come with the program; a fresh program folder
// gets them, the default settings, an empty catalogue and an empty people
// register, as an installation carries them.
void FrmMain::PrepareFirstStart()
{
    QStringList failures;
    for (const char *name : {"rus.lng", "eng.lng", "read.me"})
    {
        const QString target = ProgramFile(QLatin1String(name));
        QFile source(QStringLiteral(":/res/") + QLatin1String(name));
        if (QFileInfo::exists(target) || !source.open(QIODevice::ReadOnly))
            continue;
        const Status written = WriteFileAtomically(target, source.readAll());
        if (!written)
            failures << written.error;
    }
    if (!QFileInfo::exists(ProgramFile(QStringLiteral("global.ini"))))
    {
        QString error;
        if (!WriteDefaultSettings(QStringLiteral("global.ini"), &error))
            failures << error;
        const QString catalog = ProgramFile(QStringLiteral("tvk.mdb"));
        if (!QFileInfo::exists(catalog) && !WriteTemplate(kCatalogTemplate, catalog, &error))
            failures << error;
        const QString people = ProgramFile(QStringLiteral("people.mdb"));
        if (!QFileInfo::exists(people) && !WriteTemplate(kPeopleTemplate, people, &error))
            failures << error;
    }
    // Nothing else tells the user why the program starts without its files.
    if (!failures.isEmpty())
        TheDialogs().MsgBox(failures.join(QLatin1Char('\n')),
                            Dialogs::vbOKOnly | Dialogs::vbCritical);
}
