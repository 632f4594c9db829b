// The detail panes: the screenshot cycle, the cover pane with its scroll bars
// and fitted view, the annotation pane and the picture viewer.
#include "browser/FilmsPage.h"

#include "app/FrmMain.h"
#include "app/PictureFieldBoxes.h"
#include "app/PictureViewer.h"
#include "app/pSaveDialog.h"
#include "browser/CatalogRecord.h"
#include "browser/FilmListModel.h"
#include "storage/CatalogSchema.h"
#include "storage/RecordCursor.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>

// Bundles what the picture-field helpers need for one load or decode: the shared state, the hidden
// box PicTempHid, the JPEG quality and the no-cover flag.
PictureFieldHost FilmsPage::Host()
{
    return PictureFieldHost{m_state, *m_c.PicTempHid, m_state.g_lJpegQuality, m_state.m_bNoCover};
}

// Without an open catalogue the box is left untouched, so a caller that wants it empty has to call
// RemovePicture first, as ComShowFa_Click does.
void FilmsPage::LoadPicture(PictureBox *box, int field)
{
    if (!m_state.m_rsCatalog)
        return;
    PictureFieldHost host = Host();
    ShowPictureField(host, *box, kPictureCatalog, field);
}

void FilmsPage::ClearPanes()
{
    m_c.Image0->RemovePicture();
    m_c.PicFaceV->RemovePicture();
    m_c.PicTempHid->RemovePicture();
}

// Setting the same text again keeps the selection (a found annotation stays highlighted).
void FilmsPage::SetAnnotation(const QString &text)
{
    if (m_c.TextVAnnot->toPlainText() != text)
        m_c.TextVAnnot->setPlainText(text);
}

// Each tick shows one screenshot and moves g_iShotState on in the cycle 0, 1, 2, 0. A value
// outside 0 to 2 pauses the cycle: the ticks go on, but nothing is loaded until other code sets a
// valid value.
void FilmsPage::Timer2_Timer()
{
    static const int kFields[] = {CatalogRecord::kSnapShot1, CatalogRecord::kSnapShot2,
                                  CatalogRecord::kSnapShot3};
    if (g_iShotState < 0 || g_iShotState > 2)
        return;
    // The field is picked before the state advances, so state 2 shows the third screenshot and
    // leaves 0 for the next tick.
    const int field = kFields[g_iShotState];
    g_iShotState = (g_iShotState + 1) % 3;
    LoadPicture(m_c.Image0, field);
}

void FilmsPage::ShowCover()
{
    // The load comes first; m_bNoCover is looked at only once it is done.
    LoadPicture(m_c.PicFaceV, CatalogRecord::kFrontFace);
    if (m_state.m_bNoCover)
    {
        // A box of size 0 overflows the pane on neither axis, so the layout that follows hides
        // both scroll bars.
        m_c.PicFaceV->SizeTo(0, 0);
        picScrollBoxV_Resize();
    }
    else if (m_bFaceFit)
        FitCoverToPane();
    else
        picScrollBoxV_Resize();
}

// After the cover was reloaded at its natural size: the fitted view fits it again.
void FilmsPage::LayOutReloadedCover()
{
    if (m_bFaceFit && !m_state.m_bNoCover)
        FitCoverToPane();
    else
        picScrollBoxV_Resize();
}

void FilmsPage::ComShowFa_Click()
{
    if (m_state.g_bMultiSel)
        return;
    // Both boxes are emptied before the current row is tested, so a list without a current row
    // does not keep showing the pictures of an earlier film.
    m_c.Image0->RemovePicture();
    m_c.PicFaceV->RemovePicture();
    m_c.TextVAnnot->hide();
    m_c.picScrollBoxV->show();
    m_c.ComShowAn->show();
    m_c.ComShowFa->hide();
    // A filter that kept no film leaves nothing to show.
    if (m_model->Current() < 0)
        return;
    ShowCover();
    LoadPicture(m_c.Image0, CatalogRecord::kSnapShot1);
}

void FilmsPage::ComShowAn_Click()
{
    m_c.TextVAnnot->show();
    m_c.picScrollBoxV->hide();
    m_c.ComShowFa->show();
    m_c.ComShowAn->hide();
}

void FilmsPage::picScrollBoxV_Resize()
{
    // m_bInCoverLayout stops re-entry: showing or hiding a bar resizes the viewport, and
    // eventFilter answers that resize by calling this method again.
    if (!m_form.isVisible() || !m_cScroll || m_bInCoverLayout)
        return;
    // Showing a bar narrows the pane; lay out again until the pane keeps its size.
    m_bInCoverLayout = true;
    // One bar can make the other necessary, since each takes room from the pane. The limit of
    // three passes ends the loop even if the size never settles.
    for (int pass = 0; pass < 3; ++pass)
    {
        const QSize before = m_c.picScrollBoxV->viewport()->size();
        LayOutCoverBars();
        if (m_c.picScrollBoxV->viewport()->size() == before)
            break;
    }
    m_bInCoverLayout = false;
}

void FilmsPage::LayOutCoverBars()
{
    // A hidden bar goes back to 0, so the next cover's bar starts where the cover sits.
    if (m_bFaceFit)
    {
        // The fitted cover has the size of the pane, so there is nothing to scroll on either axis.
        for (int bar : {cScrollBars::efsVertical, cScrollBars::efsHorizontal})
        {
            m_cScroll->SetValue(bar, 0);
            m_cScroll->SetVisible(bar, false);
        }
        return;
    }
    const QSize inner = m_c.picScrollBoxV->viewport()->size();
    struct Axis
    {
        int bar;
        int pictureTwips;
        int innerTwips;
        double perPixel;
    };
    const Axis axes[] = {{cScrollBars::efsVertical, Twips::ToTwipsY(m_c.PicFaceV->height()),
                          Twips::ToTwipsY(inner.height()), Twips::PerPixelY()},
                         {cScrollBars::efsHorizontal, Twips::ToTwipsX(m_c.PicFaceV->width()),
                          Twips::ToTwipsX(inner.width()), Twips::PerPixelX()}};
    for (const Axis &axis : axes)
    {
        // Rounding could give 0 for a fraction below one half; the lower bound of 1 keeps the
        // divisions below valid.
        const int perPixel = std::max(1, static_cast<int>(std::lround(axis.perPixel)));
        // The overflow is in whole pixels. At 15 twips per pixel a cover 1000 pixels high (15000
        // twips) in a pane of 300 (4500 twips) overflows by 10500 / 15 = 700.
        const int overflow = (axis.pictureTwips - axis.innerTwips) / perPixel;
        if (overflow <= 0)
        {
            m_cScroll->SetValue(axis.bar, 0);
            m_cScroll->SetVisible(axis.bar, false);
            // Only the axis that fits goes back to 0; the cover keeps its position on the other
            // one.
            if (axis.bar == cScrollBars::efsVertical)
                m_c.PicFaceV->move(m_c.PicFaceV->x(), 0);
            else
                m_c.PicFaceV->move(0, m_c.PicFaceV->y());
            continue;
        }
        // With an overflow of 700 and a pane of 300, pages is 2 and the large step 700 / 3 = 233.
        // Dividing by pages + 1 keeps the step smaller than the pane, so paging skips no part of
        // the cover.
        const int pages = overflow / std::max(1, axis.innerTwips / perPixel);
        m_cScroll->SetLargeChange(axis.bar, overflow / (pages + 1));
        m_cScroll->SetMax(axis.bar, overflow);
        m_cScroll->SetVisible(axis.bar, true);
    }
}

void FilmsPage::m_cScroll_Scroll(int bar)
{
    // The bar's maximum was set to the overflow in pixels, so its value serves directly as the
    // offset. The minus sign moves the cover up or left as the bar advances.
    const int value = m_cScroll->Value(bar);
    if (bar == cScrollBars::efsVertical)
        m_c.PicFaceV->move(m_c.PicFaceV->x(), -value);
    else
        m_c.PicFaceV->move(-value, m_c.PicFaceV->y());
}

void FilmsPage::mnuFaceFit_Click()
{
    // The screenshot cycle rests while the panes are redrawn and starts again at the end, after
    // the first screenshot is back in Image0.
    m_c.Timer2->stop();
    if (m_c.mnuFaceFit->isChecked())
    {
        // The flag has to be set before the fit, because LayOutCoverBars hides the bars only when
        // it finds m_bFaceFit true.
        m_bFaceFit = true;
        FitCoverToPane();
    }
    else
    {
        m_bFaceFit = false;
        // FitCoverToPane drew over the box at pane size, so the natural size comes back only by
        // loading the cover from the catalogue again.
        m_c.PicFaceV->RemovePicture();
        LoadPicture(m_c.PicFaceV, CatalogRecord::kFrontFace);
        picScrollBoxV_Resize();
    }
    LoadPicture(m_c.Image0, CatalogRecord::kSnapShot1);
    m_c.Timer2->start();
}

// Stretches what the cover box shows now over the pane, 50 twips taller than it.
void FilmsPage::FitCoverToPane()
{
    // With m_bFaceFit set this hides the bars, so the viewport measured below is the full pane.
    // Measured earlier, the cover would leave a strip where a bar had been.
    picScrollBoxV_Resize();
    m_c.PicFaceV->Commit();
    // The picture is fetched before the box is resized and drawn over. If there is none, the box
    // still takes the size of the pane but nothing is drawn.
    const QImage shown = m_c.PicFaceV->Picture();
    const QSize pane = m_c.picScrollBoxV->viewport()->size();
    m_c.PicFaceV->SizeTo(pane.width(), pane.height());
    m_c.PicFaceV->move(0, 0);
    if (!shown.isNull())
        m_c.PicFaceV->DrawStretched(shown, 0, 0, pane.width(),
                                    pane.height() + Twips::ToPixelsY(50));
}

// Shows the film the catalogue cursor stands on, so callers position the cursor first. With
// several films selected the pictures stay as they are, and the annotation changes only during an
// annotation search, which needs the text in place to highlight its match.
void FilmsPage::ShowCurrentFilm()
{
    if (!m_state.g_bMultiSel)
    {
        LoadPicture(m_c.PicFaceV, CatalogRecord::kFrontFace);
        m_c.PicFaceV->Commit();
        if (m_bFaceFit)
            FitCoverToPane();
        else
            picScrollBoxV_Resize();
        m_c.Image0->hide();
        LoadPicture(m_c.Image0, CatalogRecord::kSnapShot3);
        m_c.Image0->show();
    }
    if (m_state.g_bMultiSel && !g_bFindAnnot)
        return;
    ShowAnnotationAndLoans();
}

// The film's loans follow its annotation, after a blank line.
void FilmsPage::ShowAnnotationAndLoans()
{
    const QString annotation =
        GetFieldText(m_state.m_rsCatalog.get(), FilmColumnName(FilmColumn::Annotation));
    const QString loans = CurrentLoanHistory();
    SetAnnotation(loans.isEmpty()
                      ? annotation
                      : annotation + (annotation.isEmpty() ? QString() : "\n\n") + loans);
}

// Opens the viewer on the picture held in PicTempHid, not on the one in Image0. When both boxes
// are empty, the viewer is unloaded instead.
void FilmsPage::Image0_MouseDown()
{
    if (!m_viewer)
        return;
    if (!m_c.Image0->HasPicture() && !m_c.PicTempHid->HasPicture())
    {
        m_viewer->Unload();
        return;
    }
    m_viewer->SetPicture(m_c.PicTempHid->Picture());
    // A left position of 0 means the viewer has no place yet, and it is centred over the main
    // window. With the window at 1500 twips, 12000 wide, and a viewer 6000 wide, dx is 6000 and
    // the left edge 4500. Later clicks reuse the stored place.
    if (g_lShowPicLeft == 0)
    {
        const QRect main = m_form.frameGeometry();
        const QSize viewer = m_viewer->SizeTwips();
        const double mainLeft = Twips::ToTwipsX(main.x());
        const double mainTop = Twips::ToTwipsY(main.y());
        const double dx = std::lround(Twips::ToTwipsX(main.width()) - viewer.width());
        const double dy = std::lround(Twips::ToTwipsY(main.height()) - viewer.height());
        g_lShowPicLeft = static_cast<int32_t>(std::lround(mainLeft + dx / 2));
        g_lShowPicTop = static_cast<int32_t>(std::lround(mainTop + dy / 2));
    }
    m_viewer->ShowAt(g_lShowPicLeft, g_lShowPicTop);
}

void FilmsPage::PicFaceV_MouseDown(int button)
{
    if (button != 2 || m_state.m_bNoCover || m_model->Current() < 0)
        return;
    // mnuFaceFit_Click decides by the check mark, so the mark has to agree with m_bFaceFit before
    // the menu opens.
    m_c.mnuFaceFit->setChecked(m_bFaceFit);
    m_c.popFaceHid->exec(QCursor::pos());
}

void FilmsPage::mnuSaveFace_Click()
{
    const QString path = pSaveDialog(m_state.g_lJpegQuality);
    if (path.isEmpty())
        return;
    // A file name whose ending is not a known picture type ends the command without a message, and
    // nothing is written.
    const PictureEnding ending = PictureEndingOf(path);
    if (ending == PictureEnding::Other)
        return;
    PictureFieldHost host = Host();
    const QImage cover = DecodePictureField(host, kPictureCatalog, CatalogRecord::kFrontFace);
    if (cover.isNull())
        return;
    // PicTempHid keeps the full-size screenshot the viewer opens, so the cover
    // is written straight from the decoded picture.
    SavePictureReported(m_state, cover, path, m_state.g_lJpegQuality);
}

void FilmsPage::mnuCopyFace_Click()
{
    // The copy is taken from the box on screen, whereas mnuSaveFace_Click decodes the cover from
    // the catalogue again.
    CopyPictureToClipboard(m_c.PicFaceV->Image());
}

bool FilmsPage::eventFilter(QObject *watched, QEvent *event)
{
    // Typing in the field chooser does nothing: a letter must not pick an entry.
    if (watched == m_c.CombFind && event->type() == QEvent::KeyPress)
    {
        // Keys without printable text, such as the arrows and Enter, pass through, so the chooser
        // can still be worked from the keyboard.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (!text.isEmpty() && text.front().isPrint())
            return true;
    }
    // Mouse presses and pane resizes are acted on but not consumed; they go on to the base class.
    // In the fitted view a resize starts no layout here.
    if (event->type() == QEvent::MouseButtonPress)
    {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == m_c.Image0)
            Image0_MouseDown();
        else if (watched == m_c.PicFaceV)
            PicFaceV_MouseDown(mouse->button() == Qt::RightButton ? 2 : 1);
    }
    else if (event->type() == QEvent::Resize && watched == m_c.picScrollBoxV->viewport() &&
             !m_bFaceFit)
        picScrollBoxV_Resize();
    return QObject::eventFilter(watched, event);
}
