#pragma once

#include "app/Page.h"
#include "app/PageLinks.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

struct AppState;
class ActerListModel;
class FrmMain;
class PictureBox;
class QAbstractScrollArea;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class QWidget;
class cScrollBars;

// The controls of the People page, named as the language pack finds them.
struct PeopleControls
{
    QTreeView *LVActer = nullptr;
    QLineEdit *TextSearchLVActTypeHid = nullptr;
    QLabel *LActMarkHelp = nullptr;
    QListWidget *ListBActHid = nullptr;
    QLabel *LActMarkCount = nullptr;
    QPushButton *ComSelMovIcon = nullptr;
    QLabel *LFoto = nullptr;
    QAbstractScrollArea *PicActFotoScroll = nullptr;
    PictureBox *PicActFoto = nullptr;
    QLabel *LActName = nullptr;
    QLineEdit *TextActName = nullptr;
    QLabel *LActBio = nullptr;
    QPlainTextEdit *TextActBio = nullptr;
    QPushButton *ComAddAct = nullptr;
    QPushButton *ComActEdit = nullptr;
    QPushButton *ComActSave = nullptr;
    QGroupBox *FrameFoto = nullptr;
    QPushButton *ComActPast = nullptr;
    QPushButton *ComActFotoDel = nullptr;
    QPushButton *ComActDel = nullptr;
    QPushButton *ComCancelAct = nullptr;
    QMenu *popActHid = nullptr;
    QAction *mnuSaveFoto = nullptr;
    QAction *mnuCopyFoto = nullptr;
    cScrollBars *ma_cScroll = nullptr;
};

// The People page (page 5): the card file of people of cinema in FrmMain's
// FrameActer, and the links from a person to the films of the catalogue.
class PeoplePage : public QObject, public Page, public ActerLink
{
    Q_OBJECT

public:
    // Colours of the page, 0x00BBGGRR.
    static constexpr uint32_t kBoxBrowse = 0x00C0FFFF;   // light yellow
    static constexpr uint32_t kBoxEdit = 0x00FFFFFF;     // white
    static constexpr uint32_t kSavePending = 0x00C0C0E0; // light pink
    static constexpr uint32_t kPhotoGrey = 0x00808080;

    explicit PeoplePage(FrmMain &form);
    ~PeoplePage() override;

    // Page
    void Build(int number) override;
    bool HasPendingEdit() const override;
    void PreparePendingQuestion() override;
    void SavePendingEdit() override;
    void CancelPendingEdit() override;
    void KeepPendingEdit() override;
    std::optional<QString> MarkCountCaption() const override;

    // Message 6 for a pending card: Yes saves it, No drops it, Cancel keeps
    // it in its state. True when the page may be left (nothing was pending,
    // or Yes saved it, or No dropped it).
    bool ConfirmLeaveCard();

    // ActerLink
    int32_t FindActerEntry(const QString &selection) override;
    void ChooseActerEntry(int32_t index) override;

    // Procedures
    void FillActerList();
    void ShowActerFields();
    void StoreActerFields();

    // The list entry shown as selected (0-based row), -1 for none.
    int SelectedRow() const;
    // Selects `row` as a user's pick does (asks about a pending card first).
    void PickRow(int row);

    // The controls, for what drives them as the user does.
    const PeopleControls &Controls() const { return m_c; }

    // The list's model, in list order.
    ActerListModel *m_model = nullptr;

    // Page state.
    int32_t g_lActerPos = 0;
    bool g_bActerFotoChanged = false;
    int32_t m_lMarkedCount = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Handlers, reached through their controls.
    void LVActer_ItemClick();
    void LVActer_KeyDown(int keyCode);
    void TextSearchLVActTypeHid_Change();
    void TextActName_LostFocus();
    void ComAddAct_Click();
    void ComActEdit_Click();
    void ComActSave_Click();
    void ComCancelAct_Click();
    void ComActDel_Click();
    void ComActPast_Click();
    void ComActFotoDel_Click();
    void PicActFoto_MouseDown(int button);
    void mnuSaveFoto_Click();
    void mnuCopyFoto_Click();
    void ma_cScroll_Change(int bar);
    void ListBActHid_Click();
    void ComSelMovIcon_Click();

    void PicActFotoScroll_Resize();

    void BuildControls();
    void Connect();
    void SetStateControls(bool editing);
    void SetBoxColour(uint32_t colour);
    void SetBoxesEditable(bool editable);
    void SetSaveColour(bool pending);
    bool RefusedReadOnlyOrLocked();
    bool MoveToPosition(int32_t recPos);
    int32_t PositionOfRow(int row) const;
    void SelectRow(int row, bool scroll);
    void ShowEntry(int row);
    void FillWordList(const QString &entryText);
    void LoadShownPhoto();
    void ClearPhoto();
    void ShowMarkCount(int32_t count, bool signBlank);
    // Picking `row` while the list showed `previousRow`: a pending card is
    // settled first (message 6), and Cancel puts the selection back.
    void PickEntry(int row, int previousRow);
    // The photo as the card stores it: read into PicActFoto, written from it.
    bool ReadActerPhoto();
    bool WriteActerPhoto(QString *error);

    FrmMain &m_form;
    AppState &m_state;
    PeopleControls m_c;
    PictureBox *PicTempHid = nullptr;
    bool m_bNoCover = false;
    // Set while the program itself moves the list's selection.
    bool m_bQuietSelect = false;
    // The mouse press now under way moved the selection (and so picked).
    bool m_bPickedByPress = false;
    // The release of a press that was answered before the list saw it.
    bool m_bSwallowRelease = false;
};
