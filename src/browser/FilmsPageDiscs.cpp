// The films' discs on the Films page: each row shows whether its file is
// here, offline or missing (found in the background), a filter by that
// state, "Check disc..." and "Duplicates...".
#include "browser/FilmsPage.h"

#include "app/AppState.h"
#include "app/FailureReport.h"
#include "app/FrmMain.h"
#include "app/PackText.h"
#include "browser/FilmListModel.h"
#include "browser/FilmStateWatch.h"
#include "browser/FrmCheckDisc.h"
#include "browser/FrmDuplicates.h"
#include "intake/DiscCheck.h"
#include "storage/Database.h"
#include "storage/Duplicates.h"
#include "widgets/Dialogs.h"
#include "widgets/StoppableProgress.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>

namespace
{

// A dot in the state's colour, the size of the list's small icons.
QIcon Dot(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    // A colour that is not valid leaves the pixmap fully transparent. Otherwise the circle of 9
    // sits centred, with 3.5 on each side of it in the 16 pixels.
    pixmap.fill(Qt::transparent);
    if (colour.isValid())
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(colour.darker(150));
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    }
    return QIcon(pixmap);
}

} // namespace

void FilmsPage::BuildDiscMenus()
{
    // The captions given here are the built-in Russian ones. The object name is what the language
    // pack goes by, so a renamed action would lose its translation.
    const auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    m_c.mnuCheckDisc = item(m_c.popLVHid, "mnuCheckDisc", QStringLiteral("Проверить диск..."));
    m_c.mnuDuplicates = item(m_c.popLVHid, "mnuDuplicates", QStringLiteral("Дубликаты..."));
    m_c.mnuFileStates = m_c.popLVHid->addMenu(QStringLiteral("Файлы"));
    m_c.mnuFileStates->setObjectName(QStringLiteral("mnuFileStates"));
    m_c.mnuFileStates->menuAction()->setObjectName(QStringLiteral("mnuFileStates"));
    // An action group is exclusive by default, so checking one state unchecks the one before it.
    auto *group = new QActionGroup(m_c.mnuFileStates);
    const char *const names[] = {"mnuStateAll", "mnuStatePresent", "mnuStateOffline",
                                 "mnuStateMissing"};
    const QString captions[] = {QStringLiteral("Все фильмы"), QStringLiteral("Файл на месте"),
                                QStringLiteral("Диск не подключён"), QStringLiteral("Файл пропал")};
    // The position n is also the value m_iStateFilter takes, and the index into the table in
    // ApplyStateFilter. The names, the captions and that table must keep the same order.
    for (int n = 0; n < 4; ++n)
    {
        m_c.mnuState[size_t(n)] = item(m_c.mnuFileStates, names[n], captions[n]);
        m_c.mnuState[size_t(n)]->setCheckable(true);
        group->addAction(m_c.mnuState[size_t(n)]);
    }
    // Agrees with m_iStateFilter, which starts at 0.
    m_c.mnuState[0]->setChecked(true);
}

void FilmsPage::BuildDiscs()
{
    // A second pass would make another watch and connect every command twice, so that one click
    // would run its handler two times.
    if (m_fileStates)
        return; // the page is built anew each time it is shown; its commands once
    m_fileStates = new FilmStateWatch(this);
    connect(m_fileStates, &FilmStateWatch::StatesArrived, this,
            [this](const QHash<int64_t, FileState> &states) {
                // The model keeps a row's state as a plain number. ApplyStateFilter compares
                // against the same cast, so the two must change together.
                QHash<int64_t, uint8_t> numbers;
                numbers.reserve(states.size());
                for (auto it = states.constBegin(); it != states.constEnd(); ++it)
                    numbers.insert(it.key(), uint8_t(it.value()));
                m_model->SetFileStates(numbers);
            });
    // The filter waits for the end of the run: applied to a half-finished one, it would take out
    // rows whose state is merely not known yet.
    connect(m_fileStates, &FilmStateWatch::Finished, this, &FilmsPage::ApplyStateFilter);
    connect(m_c.mnuCheckDisc, &QAction::triggered, this, &FilmsPage::mnuCheckDisc_Click);
    connect(m_c.mnuDuplicates, &QAction::triggered, this, &FilmsPage::mnuDuplicates_Click);
    for (int n = 0; n < 4; ++n)
        connect(m_c.mnuState[size_t(n)], &QAction::triggered, this, [this, n] {
            // From 0 to 3 every row is still in the model, so the filter can work at once, or on
            // Finished if the watch is busy. From 1 to 3 the missing films were already taken out,
            // so the list must be read again. The new value is stored first, so that whatever the
            // notice sets off finds it.
            const int before = m_iStateFilter;
            m_iStateFilter = n;
            // Rows a state filter took out come back only with a new list.
            if (before != 0)
                m_form.Notice().ListLookChanged();
            else if (!m_fileStates->IsBusy())
                ApplyStateFilter();
        });
}

void FilmsPage::StartFileStates()
{
    if (!m_fileStates || !m_state.m_dbCatalog)
        return;
    // In the pack chosen now: the words follow a change of language.
    m_model->SetStateLook({QIcon(), Dot(QColor(0x2e, 0xa0, 0x43)), Dot(QColor(0xa0, 0xa0, 0xa0)),
                           Dot(QColor(0xd0, 0x30, 0x30))},
                          {QString(),
                           PackText(m_state, "State.Present", QStringLiteral("Файл на месте")),
                           PackText(m_state, "State.Offline", QStringLiteral("Диск не подключён")),
                           PackText(m_state, "State.Missing",
                                    QStringLiteral("Диск подключён, но файла на нём нет"))});
    // A catalogue that cannot be read shows no states; its other reads report.
    m_fileStates->StartCatalogue(m_state.m_dbCatalog->Path());
}

void FilmsPage::RecheckFileState(int64_t key)
{
    if (!m_fileStates || !m_state.m_dbCatalog)
        return;
    QList<FilmPlace> films;
    // If the film cannot be read or has no place, no check is started and the row keeps the state
    // it has.
    if (ReadFilmPlace(*m_state.m_dbCatalog, key, films) && !films.isEmpty())
        m_fileStates->Start(films, false);
}

void FilmsPage::ApplyStateFilter()
{
    // 0 stands for all films, so the first entry of the table below is never looked up; it only
    // keeps the other positions in step with the menu.
    if (m_iStateFilter == 0)
        return;
    static const FileState wanted[] = {FileState::Unknown, FileState::Present, FileState::Offline,
                                       FileState::Missing};
    // One flag for each row, in row order. With m_iStateFilter at 2 only offline rows stay; a row
    // still unknown fails filters 1, 2 and 3 alike. KeepRows takes the others out of the model
    // instead of hiding them, which is why leaving a filter needs a new list.
    std::vector<bool> keep;
    keep.reserve(size_t(m_model->Count()));
    for (const FilmRow &row : m_model->Rows())
        keep.push_back(row.fileState == uint8_t(wanted[m_iStateFilter]));
    m_model->KeepRows(keep);
}

QString FilmsPage::FilmFileNow(int row) const
{
    const FilmRow &film = m_model->Row(row);
    // The recorded path is the answer whenever nothing better is known: no open catalogue, a
    // failed read, no stored place, or a file not found as present.
    const QString recorded = film.Cell(16);
    QList<FilmPlace> places;
    if (!m_state.m_dbCatalog || !ReadFilmPlace(*m_state.m_dbCatalog, film.key, places) ||
        places.isEmpty())
        return recorded;
    // The volumes are asked for on each call, so a disc mounted after the list was built is taken
    // into account.
    const FileLocation location = LocateFilm(places.first(), MountedVolumes());
    return location.state == FileState::Present ? location.path : recorded;
}

void FilmsPage::mnuCheckDisc_Click()
{
    if (!m_state.m_dbCatalog)
        return;
    Dialogs::FileRequest request;
    request.title = m_c.mnuCheckDisc->text();
    const QString folder = TheDialogs().GetFolderName(request);
    // Done before the test for an empty answer, so the main window comes to the front after a
    // cancelled folder dialog too.
    m_form.activateWindow();
    if (folder.isEmpty())
        return;
    DiscCheck::Result result;
    Status status;
    {
        // The progress window lives only in this block, so it is gone before a failure message or
        // the result window opens.
        const std::unique_ptr<QProgressDialog> progress = MakeStoppableProgress(
            &m_form, m_c.mnuCheckDisc->text(),
            PackText(m_state, "CheckDisc.Progress", QStringLiteral("Проверка диска...")),
            PackText(m_state, "Import.Cancel", QStringLiteral("Отмена")), 0);
        status = DiscCheck::Run(
            *m_state.m_dbCatalog, {folder}, result,
            [&progress](int done, int total) { return StepProgress(*progress, done, total); });
    }
    if (!status)
    {
        ReportFailure(m_state, status, Dialogs::vbOKOnly | Dialogs::vbCritical);
        return;
    }
    // Old films found in place get their disc, as adding them again would.
    if (!m_state.m_dbCatalog->IsReadOnly())
    {
        // A disc that cannot be recorded does not end the command: its path and reason are
        // gathered for one message, while each film that was recorded is announced by its key.
        QList<int64_t> recorded;
        QList<QPair<QString, QString>> failed;
        DiscCheck::RecordFoundDiscs(*m_state.m_dbCatalog, result, recorded, failed);
        for (int64_t key : recorded)
            m_form.Notice().FilmChanged(key);
        // Path and reason go into one arg call, which fills both places in a single pass; in two
        // calls, a "%2" inside a path would be taken for the second place.
        QStringList lines;
        for (const auto &[path, why] : failed)
            lines << PackText(m_state, "Discs.NotRecorded",
                              QStringLiteral("Диск не записан: %1: %2"))
                         .arg(path, why);
        // With 12 failures the message shows 10 lines and then "...".
        constexpr int kShown = 10;
        if (!lines.isEmpty())
            TheDialogs().MsgBox(lines.mid(0, kShown).join(QStringLiteral("\r\n")) +
                                    (lines.size() > kShown ? QStringLiteral("\r\n...") : QString()),
                                Dialogs::vbOKOnly | Dialogs::vbExclamation);
    }
    // One result window at a time. m_checkDisc is a QPointer, so it is null if the user has closed
    // the last window, which deletes itself on closing.
    if (m_checkDisc)
        m_checkDisc->deleteLater();
    m_checkDisc = new FrmCheckDisc(&m_form, m_state, m_form.Notice(), result,
                                   [this](const std::vector<int64_t> &keys) {
                                       // Rows are looked up by key when the window calls back,
                                       // since the list may have been sorted, filtered or read
                                       // again by then. Films not in the list give a negative row
                                       // and are passed over.
                                       for (int64_t key : keys)
                                           if (const int row = m_model->IndexOfKey(key); row >= 0)
                                               m_model->SetSmallIcon(row, 1);
                                   });
    m_checkDisc->setAttribute(Qt::WA_DeleteOnClose);
    m_checkDisc->show();
}

void FilmsPage::mnuDuplicates_Click()
{
    if (!m_state.m_dbCatalog)
        return;
    // Read from the catalogue, not from the list, so films that a filter has taken out of view are
    // compared as well.
    QList<FilmPlace> films;
    if (const Status read = ReadFilmPlaces(*m_state.m_dbCatalog, films); !read)
    {
        ReportFailure(m_state, read, Dialogs::vbOKOnly | Dialogs::vbCritical);
        return;
    }
    // The window gets these as a plain list and can tell them apart by position only, so their
    // order is part of the call.
    const QStringList texts = {
        PackText(m_state, "FrmDuplicates.Caption", QStringLiteral("Дубликаты")),
        PackText(m_state, "Duplicates.Key", QStringLiteral("Номер")),
        PackText(m_state, "Duplicates.Title", QStringLiteral("Название")),
        PackText(m_state, "Duplicates.Disc", QStringLiteral("Диск")),
        PackText(m_state, "Duplicates.Path", QStringLiteral("Файл")),
        PackText(m_state, "Duplicates.SameFile", QStringLiteral("Один и тот же файл")),
        PackText(m_state, "Duplicates.SameTitle", QStringLiteral("То же название и год")),
        PackText(m_state, "Duplicates.None", QStringLiteral("Дубликатов нет")),
    };
    // No member holds this window: each use of the command opens another, which frees itself on
    // closing. The duplicates are worked out once, here, so an open window does not follow later
    // changes.
    auto *window = new FrmDuplicates(&m_form, FindDuplicates(films), texts);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}
