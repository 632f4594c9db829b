#pragma once

#include "app/FilmNotice.h"
#include "app/Page.h"
#include "app/PageLinks.h"
#include "browser/FilmFilter.h"
#include "browser/FrmCheckDisc.h"
#include "browser/FrmFilter.h"
#include "browser/FrmLoans.h"
#include "browser/FrmStats.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <memory>

struct AppState;
class FilmListModel;
class FilmStateWatch;
class FilmListUpdate;
class FilmExporter;
class FilmListView;
class FrmMain;
class FrmLoans;
class FrmStats;
class PictureBox;
class PictureViewer;
class QAbstractScrollArea;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TextMenu;
class cScrollBars;
struct PictureFieldHost;

// The controls of the Films page, by their given names (the language pack
// finds them by these).
struct FilmsControls
{
    FilmListView *ListView = nullptr;
    QLineEdit *TextItemHid = nullptr;
    QFrame *FrameImageHid = nullptr;
    PictureBox *Image0 = nullptr;
    QFrame *FrFaceAnnotViewHid = nullptr;
    QAbstractScrollArea *picScrollBoxV = nullptr;
    PictureBox *PicFaceV = nullptr;
    PictureBox *PicTempHid = nullptr;
    QPlainTextEdit *TextVAnnot = nullptr;
    QFrame *FrFindViewHid = nullptr;
    QPushButton *ComShowAn = nullptr;
    QPushButton *ComShowFa = nullptr;
    QPushButton *ComFilter = nullptr;
    QPushButton *ComPlay = nullptr;
    QGroupBox *FrameSearch = nullptr;
    QComboBox *CombFind = nullptr;
    QLineEdit *TextFind = nullptr;
    QPushButton *ComFind = nullptr;
    QCheckBox *ChMarkFindHid = nullptr;
    QPushButton *ComNext = nullptr;
    QTimer *Timer2 = nullptr;
    QLabel *LblScrShot = nullptr;
    QLabel *LblCover = nullptr;
    QLabel *LblOverView = nullptr;
    QMenu *popLVHid = nullptr;
    QAction *mnuPlayM = nullptr;
    QAction *mnuEditMov = nullptr;
    QAction *mnuAddNewMov = nullptr;
    QAction *mnuCopyLV = nullptr;
    QAction *mnuHTML = nullptr;
    QAction *mnuCSV = nullptr;
    QAction *mnuImportCSV = nullptr;
    QAction *mnuImportFrom = nullptr;
    QAction *mnuExportTellico = nullptr;
    QAction *mnuExportGcstar = nullptr;
    QAction *mnuStats = nullptr;
    QAction *mnuWriteNfo = nullptr;
    QAction *mnuCheckDisc = nullptr;
    QAction *mnuDuplicates = nullptr;
    QMenu *mnuFileStates = nullptr;
    std::array<QAction *, 4> mnuState{}; // all, present, offline, missing
    QMenu *popFaceHid = nullptr;
    QAction *mnuFaceFit = nullptr;
    QAction *mnuSaveFace = nullptr;
    QAction *mnuCopyFace = nullptr;
    QAction *mnuLend = nullptr;
    QAction *mnuLendDisc = nullptr;
    QAction *mnuReturn = nullptr;
    QAction *mnuLoans = nullptr;
    QLabel *LblOverdue = nullptr;
};

// The Films page (page 1): the catalogue list with its sorting, search and
// filter, and the detail panes of the current film. Its controls live in
// FrmMain's FrameView; FrmMain owns the page and drives it through Page.
class FilmsPage : public QObject, public Page
{
    Q_OBJECT

public:
    explicit FilmsPage(FrmMain &form);
    ~FilmsPage() override;

    // Page
    void Build(int number) override;
    void TearDown() override;
    void LayoutPage() override;
    void WindowMinimised() override;
    void Shutdown() override;
    bool IsListShown() const override;
    void FocusList(int32_t listIndex) override;
    std::optional<int32_t> CurrentListRecord() const override;
    std::vector<int> ListColumnWidths() const override;
    bool IsViewerVisible() const override;
    std::vector<LangComboRule> LangComboRules() const override;

    // The viewer window FormShowPic, handed over when the program is wired.
    void SetPictureViewer(std::unique_ptr<PictureViewer> viewer);
    PictureViewer *Viewer() const { return m_viewer.get(); }
    // The export commands of popLVHid, handed over when the program is wired.
    void SetFilmExporter(std::unique_ptr<FilmExporter> exporter);
    FrmMain &Form() const { return m_form; }

    // The page's controls, for what drives them as the user does.
    const FilmsControls &Controls() const { return m_c; }

    // Catalogue list
    void AddChildItems();
    void ApplyListColumns();
    // Selects row g_lListIndex again and makes its film current (after an export).
    void RestoreCurrentFilm();
    // Sorting
    void SortListByColumn(int column);
    bool SortDescending() const { return m_iSortOrder == 1; }
    // Filter
    void DelFilterItems(const FilmFilter::BoxTexts &texts);
    void CommShowAll();
    FrmFilter *Filter() const { return m_filter.data(); }
    // Detail panes
    void FitCoverToPane();
    void ShowCurrentFilm();
    // The Statistics window over the films the list shows.
    FrmStats *Stats() const { return m_stats.data(); }
    // The films' discs: the watch that finds each row's file state, and the
    // window of the last disc check.
    FilmStateWatch *FileStates() const { return m_fileStates; }
    FrmCheckDisc *CheckDisc() const { return m_checkDisc.data(); }
    FrmLoans *Loans() const { return m_loans.data(); }
    // The selected films, or the current one: what a lend or a return takes.
    QList<int64_t> ChosenFilms() const;

    // True when the list waits to be read anew when shown next (another
    // catalogue, a new look, a large batch, a change it could not place).
    bool ListStale() const { return m_eListState == ListState::Stale; }
    // The film notices the page's list is built from (it owns the list).
    FilmNotice &ListOwner() const;

    FilmListModel *m_model = nullptr;
    cScrollBars *m_cScroll = nullptr;
    TextMenu *m_cTextMenu = nullptr;

    // Page state.
    int g_iShotState = 0;
    bool m_bFaceFit = false;
    bool g_bFindAnnot = false;
    int32_t g_lShowPicLeft = 0;
    int32_t g_lShowPicTop = 0;
    // Where the last drive search found the film, lower-cased; "" for nothing.
    QString g_sFoundFile;

signals:
    // Commands served by other parts of the program.
    void ExportTextRequested();
    void ExportHtmlRequested();
    void ExportCsvRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Handlers of the page's controls.
    void ListView_Click();
    void ListView_KeyPress(int character);
    void ListView_KeyUp();
    void ListView_MouseDown(int button, QPoint pixels);
    void ListView_DblClick();
    void ListView_ColumnClick(int column);
    void ComFind_Click();
    void ComNext_Click();
    void CombFind_Click();
    void ComFilter_Click();
    void Timer2_Timer();
    void ComShowFa_Click();
    void ComShowAn_Click();
    void mnuFaceFit_Click();
    void picScrollBoxV_Resize();
    void Image0_MouseDown();
    void PicFaceV_MouseDown(int button);
    void mnuSaveFace_Click();
    void mnuCopyFace_Click();
    void ComPlay_Click();
    // Import: the films of a CSV file become new records.
    void mnuImportCSV_Click();
    void ImportCsvFile(const QString &file);
    // Import from a file of another program (or CSV), its kind read from it;
    // the selected films to a Tellico or GCstar file.
    void mnuImportFrom_Click();
    void mnuExportTellico_Click();
    void mnuExportGcstar_Click();
    void ShowImportedFilms(int32_t filmsBefore, const QList<int64_t> &changed);
    void mnuStats_Click();
    // Loans: the selected films, the current film's whole disc, the Loans
    // window, and the line of how many are overdue.
    void mnuLend_Click();
    void mnuLendDisc_Click();
    void mnuReturn_Click();
    void mnuLoans_Click();
    void ShowOverdueLine();
    void mnuWriteNfo_Click();
    // The cell viewer's link to the People page
    void TextItemHid_MouseDown(int button);
    void TextItemHid_MouseUp();
    void mnuShowThisActer_Click();
    // The films' discs: the state of each row's file, found in the background.
    void BuildDiscMenus();
    void BuildDiscs();
    void StartFileStates();
    void RecheckFileState(int64_t key);
    void ApplyStateFilter();
    void mnuCheckDisc_Click();
    void mnuDuplicates_Click();
    // Where the film of list row `row` is now: on its volume wherever that is
    // mounted, else its recorded path (for the drive search).
    QString FilmFileNow(int row) const;

    class ListReceiver;
    enum class ListState
    {
        Shown,       // as the page last showed it
        RowsUpdated, // single films' rows changed since
        Stale,       // to be read anew
    };
    void AttachListOwner();
    void ApplyAddedFilm(int64_t key);
    void ApplyChangedFilm(int64_t key);
    void ApplyRemovedFilm(int64_t key);
    // Rows that do not add up to the catalogue's films leave the list stale.
    void CheckListCount();
    void MarkListStale() { m_eListState = ListState::Stale; }
    // After single rows changed: the row a rebuild would select becomes current.
    void ShowUpdatedRows();
    void BuildList();
    void BuildPanes();
    void BuildFindFrame();
    void BuildMenus();
    void BuildLoanControls();
    void AfterLoans();
    void LayOutOverdueLine();
    QString CurrentLoanHistory() const;
    // The current film's annotation in its pane, its loans under it.
    void ShowAnnotationAndLoans();
    void Connect();
    void ApplyListFont();
    void SetCaption();
    void ClearPanes();
    void ShowCover();
    void LayOutReloadedCover();
    void SetAnnotation(const QString &text);
    void LoadPicture(PictureBox *box, int field);
    PictureFieldHost Host();
    bool PositionOnRow(int row);
    int32_t RecNoOf(int row) const;
    void SelectFound(int row, bool add);
    bool AnnotationSearch(const QString &needle, bool fromStart);
    void SetFilterColour(bool filtered);
    void UnloadWindows();
    void m_cScroll_Scroll(int bar);
    void LayOutCoverBars();
    void FreezeList(bool frozen);
    void ConnectActerLink();
    void PlayFilm(const QString &recorded);
    QString SearchDrive(const QString &drive, const QString &name);
    QString AskFilmFile();

    FrmMain &m_form;
    AppState &m_state;
    FilmsControls m_c;
    std::unique_ptr<PictureViewer> m_viewer;
    // The film list as the People page marks it.
    std::unique_ptr<FilmMarkLink> m_cFilmMarks;
    std::unique_ptr<FilmExporter> m_exporter;
    QPointer<FrmFilter> m_filter;
    QPointer<FrmStats> m_stats;
    QPointer<FrmCheckDisc> m_checkDisc;
    FilmStateWatch *m_fileStates = nullptr;
    // 0 all films, 1 present, 2 offline, 3 missing.
    int m_iStateFilter = 0;
    QPointer<FrmLoans> m_loans;
    int m_iSortOrder = 1;
    bool m_bSearchDisabledNext = false;
    bool m_bInCoverLayout = false;
    bool m_bPlaying = false;
    // Column widths last taken from the settings (pixels), so a new header text
    // does not undo a column the user has dragged.
    std::array<int, 19> m_aAppliedWidths{};
    std::unique_ptr<FilmListUpdate> m_listUpdate;
    std::unique_ptr<ListReceiver> m_listReceiver;
    ListState m_eListState = ListState::Shown;
    // The film added last since the page was shown; -1 for none.
    int64_t m_lAddedKey = -1;
};
