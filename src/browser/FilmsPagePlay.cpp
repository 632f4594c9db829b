// Playing the current film with the desktop's program for its type.
#include "browser/FilmsPage.h"

#include "app/ModMSGBox.h"

#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/PackText.h"
#include "browser/FilmListModel.h"
#include "browser/ModFFile.h"
#include "platform/MessageIds.h"
#include "widgets/Dialogs.h"
#include "platform/MainMod.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

namespace
{

// How often the search lets window events run.
constexpr int kEventsEveryMs = 50;

// Eats Esc while the drive search runs and remembers that it came.
class EscapeWatch : public QObject
{
public:
    EscapeWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~EscapeWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool Pressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        m_pressed = true;
        return true;
    }

private:
    bool m_pressed = false;
};

Shell::Lookup LookUp(const QString &path)
{
    if (!IsPlayableFile(path))
        return Shell::Lookup::FileNotFound;
    return TheShell().FindAssociatedProgram(path);
}

// A drive given as a folder: "/media/cdrom/" here, "D:\" as recorded on Windows.
bool IsDriveFolder(const QString &drive)
{
    return drive.endsWith(QLatin1Char('\\')) || drive.endsWith(QLatin1Char('/'));
}

} // namespace

void FilmsPage::ComPlay_Click()
{
    const int row = m_model->Current();
    // A click while a search runs (window events go on during it) is refused.
    if (row < 0 || m_bPlaying)
        return;
    m_bPlaying = true;
    PlayFilm(FilmFileNow(row));
    m_bPlaying = false;
}

void FilmsPage::PlayFilm(const QString &recorded)
{
    // The path found or chosen here serves this start only; the record keeps its own.
    QString path = recorded;
    Shell::Lookup result = LookUp(path);
    const QString drive = m_state.m_sCDdrive;
    const QString name = FileNameOf(recorded);
    if (result == Shell::Lookup::FileNotFound && IsDriveFolder(drive) && !name.isEmpty())
    {
        const QString found = SearchDrive(drive, name);
        if (!found.isEmpty())
        {
            path = found;
            result = LookUp(path);
        }
    }
    if (result == Shell::Lookup::FileNotFound)
    {
        path = AskFilmFile();
        if (path.isEmpty())
            return;
        result = LookUp(path);
    }
    const int box = Dialogs::vbOKOnly | Dialogs::vbInformation;
    switch (result)
    {
    case Shell::Lookup::NoProgram:
        ShowMessage(m_state, kMsgNoPlayer, box);
        break;
    case Shell::Lookup::FileNotFound:
        ShowMessage(m_state, kMsgFilmFileNotFound, box);
        break;
    case Shell::Lookup::Found:
        // A start that fails is not reported.
        if (TheShell().Open(path))
            m_form.showMinimized();
        break;
    case Shell::Lookup::Failed:
        ShowMessage(m_state, kMsgFilmNotStarted, box);
        break;
    }
}

QString FilmsPage::SearchDrive(const QString &drive, const QString &name)
{
    Hourglass busy;
    EscapeWatch escape;
    QElapsedTimer sinceEvents; // not started: the first call lets events run
    const FoundFile found = FindFileOnDrive(drive, name, [&] {
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= kEventsEveryMs)
        {
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !escape.Pressed();
    });
    g_sFoundFile = found.g_sFoundFile;
    // Lower case is how the match is reported; the file opens under its own spelling.
    return found.onDisk;
}

QString FilmsPage::AskFilmFile()
{
    Dialogs::FileRequest request;
    request.filter = FilmOpenFilter(m_state);
    request.filterIndex = 1;
    request.defaultExt = QStringLiteral("AVI");
    request.fileMustExist = true;
    const QString path = TheDialogs().GetOpenFileName(request);
    m_form.activateWindow();
    return path;
}
