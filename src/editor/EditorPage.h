#pragma once

#include "app/Page.h"
#include "editor/FilmFields.h"
#include "editor/FrontFacePan.h"
#include "media/ScreenshotPicker.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

struct AppState;
struct CollectorTexts;
class CoverCanvas;
class FrmMain;
class PictureBox;
struct PictureFieldHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TextMenu;
class PictureViewer;
class TrackBar;
class cAVIFrameExtract;

// The controls of the film editor, by their given names.
struct EditorControls
{
    QGroupBox *FrameAdd = nullptr;
    QLineEdit *TextMName = nullptr;
    QLineEdit *TextLabel = nullptr;
    QLineEdit *TextGenre = nullptr;
    QComboBox *ComboGenre = nullptr;
    QPushButton *ComPlusHid = nullptr;
    QComboBox *ComboCountry = nullptr;
    QLineEdit *TextYear = nullptr;
    QLineEdit *TextAuthor = nullptr;
    QLineEdit *TextRole = nullptr;
    QLineEdit *TextUser = nullptr;
    QLineEdit *TextCDN = nullptr;
    QLineEdit *TextFileName = nullptr;
    QPlainTextEdit *TextAnnotation = nullptr;
    QPushButton *ComSaveRec = nullptr;
    QPushButton *ComDel = nullptr;
    QPushButton *ComOpen = nullptr;
    QPushButton *ComAdd = nullptr;
    QPushButton *ComAddFolder = nullptr;
    QPushButton *ComProcessHid = nullptr;
    QPushButton *ComCancel = nullptr;
    QPushButton *ComShowBin = nullptr;
    QPushButton *ComSheet = nullptr;
    // Lends the film shown, or takes it back when it is out.
    QPushButton *ComLend = nullptr;
    QComboBox *ComboSites = nullptr;
    QPushButton *ComInterGoHid = nullptr;
    PictureBox *movie = nullptr;
    TrackBar *Position = nullptr;
    TrackBar *PositionP = nullptr;
    QCheckBox *ChLockFHid = nullptr;
    QCheckBox *ChLockSHid = nullptr;
    QPushButton *ComKeyNext = nullptr;
    QPushButton *ComKeyPrev = nullptr;
    std::array<QPushButton *, 3> ComCap{};
    std::array<QPushButton *, 3> ComRND{};
    std::array<QPushButton *, 4> ComX{};
    QPushButton *ComAutoScrShots = nullptr;
    std::array<PictureBox *, 3> PicSS{};    // PicSS1, PicSS2, PicSS3
    std::array<PictureBox *, 3> PicSSBig{}; // PicSS1Big, PicSS2Big, PicSS3Big
    PictureBox *PicFrontFace = nullptr;
    PictureBox *PicTempHid = nullptr; // the last shown screenshot at full size
    CoverCanvas *picCanvas = nullptr;
    QPushButton *ComFrontFace = nullptr;
    QMenu *popMovieHid = nullptr;
    QAction *mnuMovieSaveFrame = nullptr;
    QAction *mnuMovieCopyClip = nullptr;
    std::array<QLabel *, 12> Labels{};
};

// The film editor on FrameAdd, serving the Editor page (the current record)
// and the New page (a record begun with AddNew): the typed fields and the
// technical values, change tracking, Save and Delete, the preview with its
// sliders, screenshot capture, the cover pane and the intake of AVI files.
// FrmMain owns the page; the page owns its controls' handlers and the frame
// source of the Editor and New pages.
class EditorPage : public QObject, public Page
{
    Q_OBJECT
public:
    explicit EditorPage(FrmMain &form);
    ~EditorPage() override;

    // The page's controls, for what drives them as the user does.
    const EditorControls &Controls() const { return m_c; }

    // Page
    void Build(int number) override;
    void TearDown() override;
    bool HasPendingEdit() const override;
    void SavePendingEdit() override;
    void CancelPendingEdit() override;
    void Shutdown() override;
    std::vector<LangComboRule> LangComboRules() const override;

    // Fields and record (record editor)
    void LoadFilmFields();
    void LoadFilmPictures();
    void ClearFilmFields();
    Status StoreFilmFields();
    FilmFields FieldsShown() const;
    // TextFileName as the program sets it: a path longer than the column is
    // kept whole until Save cuts it.
    void SetFileNameText(const QString &text);
    void ShowFields(const FilmFields &fields);
    void SetSaveColour(uint32_t vbColour);

    // The drag-and-drop collector: `show` opens it (handed in when the
    // program is wired); its texts come back through PasteFromCollector.
    void SetCollector(std::function<void()> show) { m_showCollector = std::move(show); }
    // The window the contact sheet is shown in (and saved from).
    void SetPictureViewer(std::unique_ptr<PictureViewer> viewer);
    PictureViewer *Viewer() const { return m_viewer.get(); }
    // The film file the sheet is made of: the one open in the preview, else the record's.
    QString SheetFile() const;
    void PasteFromCollector(const CollectorTexts &texts);
    // Fills the typed fields and the cover from the NFO beside `video`.
    void TakeNfo(const QString &video);

    // Capture
    void DrawPreview(int32_t frame);
    void UpdateFineSlider();

    // Intake
    void AddPart();
    void ClearPictures();
    // Drops the cursor's pending edit and what was captured or pasted for it.
    void DiscardChanges();
    QString AskAviFile();
    // A new film's file that is a stored film's, moved: that film is relinked
    // (and said so) instead; true when it was, or when the relink failed.
    bool RelinkMovedFilm(const QString &path);
    // Keeps the saved film's fingerprint and volume.
    void RecordFilmDisc(int64_t key, const QString &path);

    // Cover pane
    FrontFacePan m_cPan;
    void ShowFrontFaceCanvas();
    void PaintFrontFaceCanvas();

    // The random numbers of the random screenshots (tests fix the seed).
    RandomSource &Random() { return m_cRandom; }
    // The main window's frame source (AppState::m_cFrames).
    cAVIFrameExtract *Frames() const;

    // The main window's text context menu (mnuTextMenuHid), made here and
    // owned by the window; the Films page's cell viewer pops it up.
    TextMenu *m_cTextMenu = nullptr;

    // Technical values of the film in the editor (m_sFileLen lives in AppState).
    QString m_sTime, m_sTimeMS, m_sFPS, m_sResolution, m_sAudioFormat;

    // Screenshot and cover state of this visit of the page.
    std::array<int32_t, 3> g_lShotFrame{}; // g_lShot1Frame .. g_lShot3Frame
    std::array<bool, 3> g_bShotChanged{};  // g_bShot1Changed .. g_bShot3Changed
    bool g_bCoverChanged = false;

    // The film open in the preview.
    QString g_sAviPath;
    int32_t g_lFrameCount = 0;
    int32_t g_iVideoWidth = 0;
    int32_t g_iVideoHeight = 0;
    int32_t g_lFineMin = 0;
    int32_t g_lFineMax = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool KeyPressFilter(QObject *watched, QKeyEvent *key);

private:
    // Handlers of the page's controls.
    void ComSaveRec_Click();
    void ComLend_Click();
    // The lend button says what it does for the film shown: lend it or take it back.
    void ShowLendButton();
    void ComDel_Click();
    void ComCancel_Click();
    void ComPlusHid_Click();
    void ComInterGoHid_Click();
    void ComSheet_Click();
    void ComShowBin_Click();
    void Position_Scroll();
    void Position_MouseUp();
    void Position_KeyUp();
    void PositionP_Scroll();
    void PositionP_MouseUp();
    void PositionP_KeyUp();
    void ComKeyNext_Click();
    void ComKeyPrev_Click();
    void ComCap_Click(int index);
    void ComRND_Click(int index);
    void ComAutoScrShots_Click();
    void ComX_Click(int index);
    void PicSS_Click(int slot);
    void mnuMovieSaveFrame_Click();
    void mnuMovieCopyClip_Click();
    void ComOpen_Click();
    void ComProcessHid_Click();
    void ComAdd_Click();
    void ComAddFolder_Click();
    void ComFrontFace_Click();
    void picCanvas_MouseDown(int x, int y);
    void picCanvas_MouseMove(int x, int y);
    void picCanvas_MouseUp(int x, int y);

    void BuildControls();
    void BuildFieldControls();
    void BuildCaptureControls();
    void BuildCoverControls();
    void BuildButtons();
    void ConnectFieldHandlers();
    void ConnectCaptureHandlers();
    void ConnectCoverHandlers();
    void Field_Change();
    void Field_LostFocus(QWidget *field);
    void TidyFocusedField();
    void SetCountryText(const QString &text);
    void BuildEditorPage();
    void BuildNewPage();
    void StartEditIfNone();
    bool &NoShotFlag(int slot);
    void StorePicture(PictureBox &box, int column);
    void SetUpSliders();
    void SetPreviewSize();
    bool OpenFrameSource();
    void EnableCapture();
    int32_t DecodableFrame(int32_t frame) const;
    QImage FrameAt(int32_t frame);
    ShotFrameSource ShotFrames();
    void DrawShot(int slot, int32_t frame);
    void DrawShotBig(int slot, int32_t frame);
    void EnableRandomCapture();
    int32_t CurrentRecordNumber();
    void ShowMovieMenu(const QPoint &at);
    void ComX_Pressed(int index, bool down);
    void SetSliderRange(TrackBar *bar, int32_t minimum, int32_t maximum);

    FrmMain &m_form;
    AppState &m_state;
    EditorControls m_c;
    // The New page's film was stored empty by "Добавить части" and not yet
    // saved with its values.
    bool m_bStoredForParts = false;
    std::unique_ptr<PictureFieldHost> m_cPictureHost;
    RandomSource m_cRandom;
    // The frame the preview shows, -1 when the last one asked for could not be drawn.
    int32_t m_lPreviewFrame = -1;
    std::function<void()> m_showCollector;
    std::unique_ptr<PictureViewer> m_viewer;
};
