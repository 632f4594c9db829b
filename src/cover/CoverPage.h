#pragma once

#include "app/Page.h"
#include "cover/CoverSheet.h"

#include <QImage>
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

struct AppState;
class FrmMain;
class QAbstractScrollArea;
class QCheckBox;
class QFrame;
class QLabel;
class QPrinter;
class QPushButton;
class cScrollBars;

// The printer dialog CmdPrint opens on the preset printer; false when the
// user cancelled. Tests install a scripted one; an empty one restores the
// real dialog.
using CoverPrintDialog = std::function<bool(QPrinter &printer)>;
void InstallCoverPrintDialog(CoverPrintDialog dialog);

// The sheet on screen: white paper showing the sheet's drawing, kept as it
// was drawn (at the screen's resolution, in the screen's own pixel format).
class CoverPaper : public QWidget
{
public:
    explicit CoverPaper(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    const QImage &Picture() const { return m_picture; }
    void SetPicture(const QImage &picture);
    void RemovePicture() { SetPicture(QImage()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

// The controls of the Cover page, inside FrmMain's FrameCover.
struct CoverControls
{
    QAbstractScrollArea *PicPrintScroll = nullptr;
    CoverPaper *PicCoverPaper = nullptr;
    QFrame *FrPrintBotHid = nullptr;
    QCheckBox *ChScaleP = nullptr;
    QCheckBox *ChPropP = nullptr;
    QFrame *Line2 = nullptr;
    QLabel *LCurPrinter = nullptr;
    QLabel *LabelCPrinter = nullptr;
    QPushButton *CmdPdf = nullptr;
    QPushButton *CmdPrint = nullptr;
    std::unique_ptr<cScrollBars> map_cScroll;
};

// The Cover page (page 4): the CD cover sheet of the current film on screen,
// printed or saved as PDF. Its controls live in FrmMain's FrameCover; the
// sheet is composed anew at every entry, only the check boxes carry over.
class CoverPage : public QObject, public Page
{
    Q_OBJECT

public:
    explicit CoverPage(FrmMain &form);
    ~CoverPage() override;

    // Page
    void Build(int number) override;
    void LayoutPage() override;
    void Shutdown() override;

    const CoverSheet &Sheet() const { return m_sheet; }
    // The printer CmdPrint starts from ("" when none).
    QString CurrentPrinter() const { return m_sPrinter; }
    // The page's controls, for what drives them as the user does.
    const CoverControls &Controls() const { return m_c; }

private:
    void ChScaleP_Click();
    void ChPropP_Click();
    void CmdPrint_Click();
    void CmdPdf_Click();
    void PicPrintScroll_Resize();
    void map_cScroll_Scroll(int bar);
    // Blanks the front square and paints the cover as the check boxes say.
    void DrawFrontFace();

    void BuildControls();
    void SetUpPrinter();
    void ComposeSheet();
    void ShowSheet();

    FrmMain &m_form;
    AppState &m_state;
    CoverControls m_c;
    CoverSheet m_sheet;
    QString m_sPrinter;
    bool m_bInLayout = false;
};
