// The People page's handlers: picking, searching, the card commands, the
// photo commands and the marking of the person's films.
#include "people/PeoplePage.h"

#include "app/FailureReport.h"
#include "app/FrmMain.h"
#include "app/ModMSGBox.h"
#include "app/PictureFieldBoxes.h"
#include "app/pSaveDialog.h"
#include "people/ActerList.h"
#include "people/FilmMarking.h"
#include "platform/Jpeg.h"
#include "storage/PictureFields.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureBox.h"
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

// With no row selected nothing is reloaded, so the card on screen stays as it is.
void PeoplePage::LVActer_ItemClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    ShowEntry(row);
}

// Step 2 of picking: the card of `row` with its photo and its word list.
void PeoplePage::ShowEntry(int row)
{
    // The old card is emptied first, then the cursor is moved, because the photo and the fields
    // loaded below belong to the record it stands on.
    ClearPhoto();
    m_c.TextActName->clear();
    m_c.TextActBio->clear();
    MoveToPosition(PositionOfRow(row));
    // This index is 1-based while rows count from 0: row 0 is kept as 1.
    m_state.g_lActerIndex = row + 1;
    if (ReadActerPhoto())
        m_c.PicActFoto->Commit();
    m_c.PicActFoto->Refresh();
    PicActFotoScroll_Resize();
    ShowActerFields();
    FillWordList(m_model->Entry(row).name);
    // A freshly filled word list has no selection, so marking stays disabled until
    // ListBActHid_Click finds a selected word.
    m_c.ComSelMovIcon->setEnabled(false);
}

void PeoplePage::FillWordList(const QString &entryText)
{
    m_c.ListBActHid->clear();
    m_c.ListBActHid->addItems(ActerWordList(entryText));
}

void PeoplePage::LVActer_KeyDown(int keyCode)
{
    // Both key codes take the same path as the delete button, including its confirmation and its
    // handling of a pending card.
    if (keyCode == 46 || keyCode == 110)
        ComActDel_Click();
}

void PeoplePage::TextSearchLVActTypeHid_Change()
{
    // Text that matches no entry leaves the selection and the card alone. On a match, SelectRow
    // only moves the selection, so ShowEntry has to load the card as a separate step.
    const int row = FirstRowContaining(*m_model, m_c.TextSearchLVActTypeHid->text());
    if (row < 0)
        return;
    SelectRow(row, true);
    ShowEntry(row);
}

void PeoplePage::TextActName_LostFocus()
{
    // Outside an edit the name box is only being left, so neither its text nor the selection may
    // change.
    if (!m_state.g_bActerEdit)
        return;
    const QString name = TidyActerName(m_c.TextActName->text());
    // The tidied name goes back into the box, so what is compared here is also what the user sees.
    // With similar names in rows 3 and 7 the selection ends on the last one, row 7.
    m_c.TextActName->setText(name);
    if (name.isEmpty())
        return;
    // Only shows that a similar name exists; the card shown stays.
    for (int row : SimilarNameRows(*m_model, name))
        SelectRow(row, true);
}

void PeoplePage::ComAddAct_Click()
{
    if (RefusedReadOnlyOrLocked() || !m_state.m_rsPeople)
        return;
    SetStateControls(true);
    ClearPhoto();
    m_c.TextActName->clear();
    m_c.TextActBio->clear();
    m_c.ListBActHid->clear();
    m_state.g_bActerNew = true;
    m_state.g_bActerEdit = true;
    m_c.TextActName->setFocus();
    (void)m_state.m_rsPeople->AddNew(); // a refusal surfaces when the card is saved
}

void PeoplePage::ComActEdit_Click()
{
    if (RefusedReadOnlyOrLocked() || !m_state.m_rsPeople)
        return;
    SetStateControls(true);
    m_c.TextActName->setFocus();
    m_state.g_bActerEdit = true;
    // The position is taken now because TextActName_LostFocus can move the list's selection during
    // the edit. ComActSave_Click uses it afterwards to find the edited card again.
    g_lActerPos = PositionOfRow(SelectedRow());
    MoveToPosition(g_lActerPos);
    (void)m_state.m_rsPeople->Edit(); // a refusal surfaces when the card is saved
}

void PeoplePage::ComActSave_Click()
{
    if (RefusedReadOnlyOrLocked() || !m_state.m_rsPeople)
        return;
    RecordCursor &rs = *m_state.m_rsPeople;
    SetStateControls(false);
    // Once this flag is down, the name box losing focus no longer tidies the name or moves the
    // selection during the save.
    m_state.g_bActerEdit = false;
    m_c.PicActFotoScroll->hide();
    // ComActPast_Click opens no edit, so a photo pasted onto a card that is merely shown arrives
    // here with none open. Fields can only be stored into an open edit, so one is started on the
    // selected card.
    if (rs.EditMode() == RecordCursor::dbEditNone)
    {
        MoveToPosition(PositionOfRow(SelectedRow()));
        (void)rs.Edit(); // a refusal surfaces in the Update below
    }
    // The mode has to be read before Update, which ends the edit and with it the difference
    // between a new card and a changed one.
    const bool adding = rs.EditMode() == RecordCursor::dbEditAdd;
    QString error;
    bool stored = true;
    // The photo is written only when a new one was pasted. If that fails, Update is not reached
    // and the edit stays open for another try.
    if (g_bActerFotoChanged && m_c.PicActFoto->HasPicture())
        stored = WriteActerPhoto(&error);
    if (stored)
    {
        StoreActerFields();
        const Status updated = rs.Update();
        stored = updated.IsOk();
        error = updated.error;
    }
    if (!stored)
    {
        // The card stays pending with all that was typed and pasted.
        ReportFailure(m_state, Status::Error(error), Dialogs::vbOKOnly | Dialogs::vbCritical);
        m_c.PicActFotoScroll->show();
        KeepPendingEdit();
        return;
    }
    g_bActerFotoChanged = false;
    // Keys only grow: a new card is the last record once saved.
    const int32_t savedPos = adding ? rs.RecordCount() : g_lActerPos;
    FillActerList();
    // The saved card itself, even when another card has the same name.
    if (savedPos > 0 && m_model->RowOfPosition(savedPos) >= 0)
    {
        g_lActerPos = savedPos;
        // Positions and rows are different numberings: a card added as record 41 has position 41,
        // whichever row the refilled list gives it.
        SelectRow(m_model->RowOfPosition(savedPos), false);
    }
    const int row = SelectedRow();
    // Scrolling to the row after the saved one keeps a neighbour in view below it. In a list of 5,
    // row 3 scrolls to row 4, while row 4, the last, scrolls to itself.
    m_c.LVActer->scrollTo(m_model->index(row + 1 < m_model->Count() ? row + 1 : row, 0));
    MoveToPosition(PositionOfRow(row));
    PicActFotoScroll_Resize();
    m_c.PicActFotoScroll->show();
    SetSaveColour(false);
}

void PeoplePage::ComCancelAct_Click()
{
    m_c.ComCancelAct->setEnabled(false);
    SetStateControls(false);
    m_c.PicActFotoScroll->hide();
    // A photo pasted without an edit leaves nothing to cancel in the record; resetting the flags
    // and reloading the photo is then enough.
    if (HasPendingEdit())
        m_state.m_rsPeople->CancelUpdate();
    m_state.g_bActerNew = false;
    m_state.g_bActerEdit = false;
    // A photo pasted into the dropped card is not the shown card'm_state.
    g_bActerFotoChanged = false;
    // The cursor returns to the selected entry before photo and fields are reloaded, so the stored
    // values replace whatever was typed or pasted.
    MoveToPosition(PositionOfRow(SelectedRow()));
    LoadShownPhoto();
    PicActFotoScroll_Resize();
    m_c.PicActFotoScroll->show();
    ShowActerFields();
    SetSaveColour(false);
}

void PeoplePage::ComActDel_Click()
{
    if (RefusedReadOnlyOrLocked() || !m_state.m_rsPeople)
        return;
    // The Delete key can come while a card is pending: settle it first, then
    // delete the entry that was selected.
    if (HasPendingEdit())
    {
        // The record position is remembered, not the row, because saving the pending card refills
        // the list and may move the entry to another row.
        const int32_t picked = PositionOfRow(SelectedRow());
        if (!ConfirmLeaveCard())
            return;
        const int row = m_model->RowOfPosition(picked);
        if (row >= 0)
        {
            SelectRow(row, true);
            ShowEntry(row);
        }
    }
    m_state.g_bActerEdit = false;
    if (ShowMessage(m_state, kMsgDeleteRecord, Dialogs::vbOKCancel) != Dialogs::vbOK)
        return;
    RecordCursor &rs = *m_state.m_rsPeople;
    // The index is 1-based, so no selection (-1) becomes 0 and ends the command before anything is
    // deleted.
    const int index = SelectedRow() + 1;
    if (index < 1)
        return;
    // Painting of the biography box is held back while cards change. Every exit after this line
    // must switch it on again, as the failure branch and the last line do.
    m_c.TextActBio->setUpdatesEnabled(false);
    MoveToPosition(PositionOfRow(index - 1));
    if (const Status deleted = rs.Delete(); !deleted)
    {
        m_c.TextActBio->setUpdatesEnabled(true);
        ReportFailure(m_state, deleted, Dialogs::vbOKOnly | Dialogs::vbCritical);
        return;
    }
    // The cursor leaves the deleted record forwards, or backwards if that was the last one. Being
    // before the first record after both steps means that no record remains.
    rs.MoveNext();
    if (rs.IsEOF())
        rs.MovePrevious();
    if (rs.IsBOF())
    {
        // The register is never left empty.
        Status updated = rs.AddNew();
        if (updated)
            updated = rs.Update();
        if (!updated)
            ReportFailure(m_state, updated, Dialogs::vbOKOnly | Dialogs::vbCritical);
        rs.MoveLast();
        m_c.ComActDel->setEnabled(false);
    }
    ClearPhoto();
    FillActerList();
    // The entry above the deleted one is selected next: deleting entry 5 leads to entry 4, which
    // is row 3. Deleting entry 1 stays at the top, and the limit by Count keeps the row inside the
    // refilled list.
    const int target = index == 1 ? 1 : index - 1;
    const int row = std::min(target, m_model->Count()) - 1;
    SelectRow(row, true);
    g_lActerPos = row + 1;
    MoveToPosition(PositionOfRow(row));
    LoadShownPhoto();
    ShowActerFields();
    PicActFotoScroll_Resize();
    m_c.ListBActHid->clear();
    m_c.TextActBio->setUpdatesEnabled(true);
}

void PeoplePage::ComActPast_Click()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return;
    // The picture is reduced to 24 bits per pixel without transparency. It is only on screen so
    // far; the changed flag makes ComActSave_Click write it to the record.
    m_c.PicActFoto->SetPicture(image.convertToFormat(QImage::Format_RGB888));
    g_bActerFotoChanged = true;
    SetSaveColour(true);
}

void PeoplePage::ComActFotoDel_Click()
{
    if (ShowMessage(m_state, kMsgRemovePicture, Dialogs::vbOKCancel) != Dialogs::vbOK ||
        !m_state.m_rsPeople)
        return;
    // A field can only be set within an edit. One that is already pending, such as a new card, is
    // kept, since opening another would lose its state.
    if (!HasPendingEdit())
        (void)m_state.m_rsPeople->Edit(); // a refusal surfaces when the card is saved
    ClearPhoto();
    // The empty photo goes straight into the pending record, so the changed flag is lowered below
    // and the save skips WriteActerPhoto.
    m_state.m_rsPeople->SetField(2, QByteArray());
    // Nothing is left for the photo menu to save or copy.
    g_bActerFotoChanged = false;
    MarkPhotoCleared(m_state);
    SetSaveColour(true);
}

void PeoplePage::PicActFoto_MouseDown(int button)
{
    // A card without a photo has no picture to commit, save or copy.
    if (button != 2 || m_state.m_bNoFoto)
        return;
    // The menu's exec returns only after it closes, so the picture must be committed before either
    // of its commands can read it.
    m_c.PicActFoto->Commit();
    m_c.popActHid->exec(QCursor::pos());
}

void PeoplePage::mnuSaveFoto_Click()
{
    const QString path = pSaveDialog(m_state.g_lJpegQuality);
    if (path.isEmpty())
        return;
    QString error;
    // The ending of the chosen path decides the source as well as the format: BMP writes the
    // picture on screen, while JPEG decodes the card's photo field and encodes it with the set
    // quality. Other endings write no file.
    switch (PictureEndingOf(path))
    {
    case PictureEnding::Bmp: {
        QImageWriter writer(path, "BMP");
        if (!writer.write(m_c.PicActFoto->Picture().convertToFormat(QImage::Format_RGB888)))
            error = writer.errorString();
        break;
    }
    case PictureEnding::Jpg: {
        PictureFieldHost host{m_state, *PicTempHid, m_state.g_lJpegQuality, m_bNoCover};
        const QImage photo = DecodePictureField(host, kPicturePeople, 2);
        if (photo.isNull())
            return;
        const Status saved = EncodeJpegFile(photo, path, m_state.g_lJpegQuality);
        if (!saved)
            error = saved.error;
        break;
    }
    case PictureEnding::Other:
        return;
    }
    if (!error.isEmpty())
        TheDialogs().MsgBox(path + QStringLiteral("\r\n") + error,
                            Dialogs::vbOKOnly | Dialogs::vbCritical);
}

void PeoplePage::mnuCopyFoto_Click()
{
    CopyPictureToClipboard(m_c.PicActFoto->Picture());
}

void PeoplePage::ListBActHid_Click()
{
    m_c.ComSelMovIcon->setEnabled(!m_c.ListBActHid->selectedItems().isEmpty());
}

void PeoplePage::ComSelMovIcon_Click()
{
    if (!m_state.m_pFilmMarks)
        return;
    FilmMarkLink &films = *m_state.m_pFilmMarks;
    // Earlier marks are removed first, so films marked for another person do not mix with the new
    // ones. An empty film list is then filled, as marking needs films to go through.
    ClearFilmMarks(films);
    if (films.FilmCount() == 0)
        films.FillFilmList();
    QStringList words;
    for (int i = 0; i < m_c.ListBActHid->count(); ++i)
    {
        if (m_c.ListBActHid->item(i)->isSelected())
            words.push_back(m_c.ListBActHid->item(i)->text());
    }
    if (words.isEmpty())
        return;
    // The callback shows the count while marking is still running. It calls repaint, which draws
    // at once, because an ordinary update would wait for the event loop.
    m_lMarkedCount = MarkFilmsWithWords(films, words, [this](int32_t count) {
        ShowMarkCount(count, true);
        m_c.LActMarkCount->repaint();
    });
}
