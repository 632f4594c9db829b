/*
 * Shows the outcome of a disc check as a list of files and lets the user act on the ticked ones:
 * relink moved films, take in new files, mark or delete missing films. Each command gathers its
 * rows through Ticked, and all but the marking of missing films work on the catalogue here, report
 * to the notice object and retire finished rows with MarkDone. Entries, tree items and done flags
 * are three parallel sequences sharing one index, so none may be reordered or shortened alone. The
 * result is copied at construction, so the window does not depend on the caller's copy.
 */
#include "browser/FrmCheckDisc.h"

#include "app/AppState.h"
#include "app/FailureReport.h"
#include "app/FilmNotice.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "intake/FolderIntake.h"
#include "platform/Volumes.h"
#include "storage/Database.h"
#include "storage/FilmDiscs.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"
#include "widgets/StoppableProgress.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

constexpr int kStateColumn = 0, kTitleColumn = 1, kPathColumn = 2, kOldColumn = 3;

QPushButton *Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

FrmCheckDisc::FrmCheckDisc(QWidget *mainWindow, AppState &state, FilmNotice &notice,
                           const DiscCheck::Result &result,
                           std::function<void(const std::vector<int64_t> &)> mark)
    : QDialog(mainWindow), m_state(state), m_notice(notice),
      m_entries(result.entries.begin(), result.entries.end()), m_mark(std::move(mark))
{
    setObjectName(QStringLiteral("FrmCheckDisc"));
    setWindowTitle(Text("FrmCheckDisc.Caption", QStringLiteral("Проверка диска")));
    resize(900, 500);
    ListCheck = new QTreeWidget(this);
    ListCheck->setObjectName(QStringLiteral("ListCheck"));
    ListCheck->setRootIsDecorated(false);
    ListCheck->setUniformRowHeights(true);
    ListCheck->setHeaderLabels({Text("CheckDisc.State", QStringLiteral("Состояние")),
                                Text("CheckDisc.Film", QStringLiteral("Фильм")),
                                Text("CheckDisc.Path", QStringLiteral("Файл")),
                                Text("CheckDisc.Old", QStringLiteral("Был"))});
    // The texts are picked by the numeric value of the entry's state, so their order has to follow
    // that of the enumerators.
    const QString names[] = {Text("CheckDisc.Present", QStringLiteral("на месте")),
                             Text("CheckDisc.Moved", QStringLiteral("перемещён")),
                             Text("CheckDisc.New", QStringLiteral("новый")),
                             Text("CheckDisc.Missing", QStringLiteral("пропал"))};
    for (const DiscCheck::Entry &entry : m_entries)
    {
        auto *item = new QTreeWidgetItem(ListCheck);
        item->setText(kStateColumn, names[entry.state]);
        item->setText(kTitleColumn, entry.title);
        item->setText(kPathColumn, entry.path);
        item->setText(kOldColumn, entry.oldPath);
        // Files found in place get no tick box because no command applies to them. The others
        // start ticked, so a command takes all rows of its kind unless the user unticks some.
        if (entry.state != DiscCheck::Entry::Present)
            item->setCheckState(kStateColumn, Qt::Checked);
        m_items.push_back(item);
    }
    // One flag for each entry, set by MarkDone once a command has dealt with it.
    m_done.assign(m_entries.size(), false);
    ListCheck->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ComRelink = Button(this, "ComRelink",
                       Text("ComRelink.Caption", QStringLiteral("Перепривязать перемещённые")));
    ComTakeIn =
        Button(this, "ComTakeIn", Text("ComTakeIn.Caption", QStringLiteral("Добавить новые")));
    ComMarkMissing = Button(this, "ComMarkMissing",
                            Text("ComMarkMissing.Caption", QStringLiteral("Отметить пропавшие")));
    ComDeleteMissing =
        Button(this, "ComDeleteMissing",
               Text("ComDeleteMissing.Caption", QStringLiteral("Удалить пропавшие")));
    ComClose = Button(this, "ComClose", Text("ComClose.Caption", QStringLiteral("Закрыть")));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {ComRelink, ComTakeIn, ComMarkMissing, ComDeleteMissing})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(ComClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListCheck);
    layout->addLayout(buttons);
    // The buttons are set once from the counts of the check and stay enabled after their rows are
    // done; a later click then finds nothing ticked.
    ComRelink->setEnabled(result.moved > 0);
    ComTakeIn->setEnabled(result.fresh > 0);
    ComMarkMissing->setEnabled(result.missing > 0);
    ComDeleteMissing->setEnabled(result.missing > 0);
    connect(ComRelink, &QPushButton::clicked, this, &FrmCheckDisc::ComRelink_Click);
    connect(ComTakeIn, &QPushButton::clicked, this, &FrmCheckDisc::ComTakeIn_Click);
    connect(ComMarkMissing, &QPushButton::clicked, this, &FrmCheckDisc::ComMarkMissing_Click);
    connect(ComDeleteMissing, &QPushButton::clicked, this, &FrmCheckDisc::ComDeleteMissing_Click);
    connect(ComClose, &QPushButton::clicked, this, &QDialog::close);
}

QString FrmCheckDisc::Text(const char *key, const QString &fallback) const
{
    return PackText(m_state, key, fallback);
}

// Returns indices into m_entries, which also serve m_items and m_done. Rows already done are left
// out, so a second click does not repeat a command on them.
std::vector<int> FrmCheckDisc::Ticked(DiscCheck::Entry::State state) const
{
    std::vector<int> ticked;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].state == state && !m_done[i] &&
            m_items[i]->checkState(kStateColumn) == Qt::Checked)
            ticked.push_back(int(i));
    return ticked;
}

void FrmCheckDisc::MarkDone(int entry, const QString &text)
{
    m_done[size_t(entry)] = true;
    QTreeWidgetItem *item = m_items[size_t(entry)];
    item->setText(kStateColumn, text);
    // An empty value for the check state removes the tick box altogether, where Unchecked would
    // leave an empty one to tick again.
    item->setData(kStateColumn, Qt::CheckStateRole, QVariant());
}

void FrmCheckDisc::ComRelink_Click()
{
    if (!m_state.m_dbCatalog || !CatalogWritable(m_state))
        return;
    // The mounted volumes are read once and used for every film of this run.
    const QList<MountedVolume> volumes = MountedVolumes();
    for (int i : Ticked(DiscCheck::Entry::Moved))
    {
        const DiscCheck::Entry &entry = m_entries[size_t(i)];
        FilmDisc disc;
        Status status = FilmDiscOf(entry.path, volumes, entry.key, disc);
        // The film is relinked only if the disc of its new path could be determined; a failure of
        // either step arrives at the same check below.
        if (status)
            status = RelinkFilm(*m_state.m_dbCatalog, entry.path, disc);
        if (!status)
        {
            ReportFailure(m_state, status, Dialogs::vbOKOnly | Dialogs::vbCritical);
            // The first failure ends the run. Films relinked before it stay relinked and marked,
            // and the remaining rows keep their ticks for another try.
            return;
        }
        m_notice.FilmChanged(entry.key);
        MarkDone(i, Text("CheckDisc.Relinked", QStringLiteral("перепривязан")));
    }
    if (m_state.m_rsCatalog)
        (void)m_state.m_rsCatalog->Requery(); // a failure shows the old path until the next read
}

void FrmCheckDisc::ComTakeIn_Click()
{
    if (!m_state.m_dbCatalog || !CatalogWritable(m_state))
        return;
    const std::vector<int> ticked = Ticked(DiscCheck::Entry::New);
    // The paths are listed in the order of ticked, so a position in files is also a position in
    // ticked; the reports are matched to rows that way.
    QStringList files;
    for (int i : ticked)
        files << m_entries[size_t(i)].path;
    FolderIntake::Options options;
    options.jpegQuality = m_state.g_lJpegQuality;
    options.saveBigPix = m_state.m_bSaveBigPix;
    FolderIntake::Summary summary;
    Status status;
    {
        // The progress window lives only in this block, so it is gone before a failure or the
        // summary is shown. Its stop button borrows the caption of ComClose.
        const std::unique_ptr<QProgressDialog> progress = MakeStoppableProgress(
            this, ComTakeIn->text(),
            Text("AddFolder.Progress", QStringLiteral("Добавление фильмов...")), ComClose->text(),
            0);
        status = FolderIntake::Run(*m_state.m_dbCatalog, files, options, summary,
                                   [&progress](int done, int total, const FolderIntake::Report *) {
                                       // The result of StepProgress goes back to the intake after
                                       // each step, which is how a press of the stop button
                                       // reaches it.
                                       return StepProgress(*progress, done, total);
                                   });
    }
    if (!status)
    {
        ReportFailure(m_state, status, Dialogs::vbOKOnly | Dialogs::vbCritical);
        return;
    }
    if (m_state.m_rsCatalog)
        (void)m_state.m_rsCatalog->Requery(); // the list reads the new films by their keys
    // Keys of added films are collected for a single notice after the loop, while a relinked film
    // is reported at once as changed.
    std::vector<int64_t> added;
    for (const FolderIntake::Report &report : summary.reports)
    {
        // The row is found by the first file of the report. With ticked holding 2, 5 and 7, a file
        // at position 1 belongs to entry 5; a path not in the list gives -1 and marks no row.
        const int at = int(files.indexOf(report.files.first()));
        if (report.outcome == FolderIntake::Report::Added)
            added.push_back(report.key);
        else if (report.outcome == FolderIntake::Report::Relinked)
            m_notice.FilmChanged(report.key);
        if (at >= 0 && report.outcome == FolderIntake::Report::Added)
            MarkDone(ticked[size_t(at)], Text("CheckDisc.Added", QStringLiteral("добавлен")));
        else if (at >= 0 && report.outcome == FolderIntake::Report::Relinked)
            MarkDone(ticked[size_t(at)],
                     Text("CheckDisc.Relinked", QStringLiteral("перепривязан")));
    }
    if (!added.empty())
        m_notice.FilmsAdded(added);
    // The counts are shown only if some film could not be added; otherwise the changed rows are
    // the only feedback.
    if (summary.failed > 0)
        TheDialogs().MsgBox(PackText(m_state, "AddFolder.Summary",
                                     QStringLiteral("Добавлено фильмов: %1. Уже были в каталоге: "
                                                    "%2. Не добавлено: %3."))
                                .arg(summary.added)
                                .arg(summary.skipped)
                                .arg(summary.failed),
                            Dialogs::vbOKOnly | Dialogs::vbExclamation);
}

// Hands the keys of the ticked missing films to the callback given at construction; without one
// the button does nothing. The rows are not marked done, so they stay ticked and can still be
// deleted afterwards.
void FrmCheckDisc::ComMarkMissing_Click()
{
    std::vector<int64_t> keys;
    for (int i : Ticked(DiscCheck::Entry::Missing))
        keys.push_back(m_entries[size_t(i)].key);
    if (m_mark)
        m_mark(keys);
}

void FrmCheckDisc::ComDeleteMissing_Click()
{
    RecordCursor *rs = m_state.m_rsCatalog.get();
    const std::vector<int> ticked = Ticked(DiscCheck::Entry::Missing);
    // The question is the last condition, so it is asked once for all ticked films and only when
    // there is something to delete in a writable catalogue.
    if (!rs || ticked.empty() || !CatalogWritable(m_state) ||
        ShowMessage(m_state, kMsgDeleteRecord, Dialogs::vbOKCancel) != Dialogs::vbOK)
        return;
    for (int i : ticked)
    {
        const int64_t key = m_entries[size_t(i)].key;
        // The index is looked up anew for each film, since a deletion moves the records behind it:
        // after record 3 is gone, the film at 7 is at 6. A film no longer in the catalogue is
        // skipped.
        const int32_t index = rs->IndexOfKey(key);
        if (index < 0)
            continue;
        // Move counts from the current record, so the cursor first goes to the start to make the
        // index an absolute position.
        rs->MoveFirst();
        rs->Move(index);
        if (const Status deleted = rs->Delete(); !deleted)
        {
            ReportFailure(m_state, deleted, Dialogs::vbOKOnly | Dialogs::vbCritical);
            return;
        }
        // The notice has to follow the deletion: FilmsPage::ApplyRemovedFilm gives up its in-place
        // update and marks the list stale if the cursor still finds the key.
        m_notice.FilmRemoved(key);
        MarkDone(i, Text("CheckDisc.Deleted", QStringLiteral("удалён")));
    }
    // Leaves the cursor on the first record instead of where the last deletion left it.
    rs->MoveFirst();
}
