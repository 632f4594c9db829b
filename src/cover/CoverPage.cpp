/*
 * Shows, prints and saves as PDF a sheet with the current film's cover, title and annotation.
 * Build prepares the page each time: it picks a printer, composes m_sheet from the current record
 * and settings, and renders it into the preview. The preview, PrintCoverSheet and WriteCoverPdf
 * share m_sheet, so a change to the two tick boxes refits the front picture there and reaches the
 * paper and the file as well. The scrolled preview needs the scroll bars Build makes; Shutdown
 * drops them again.
 */
#include "cover/CoverPage.h"

#include "app/Controls.h"
#include "app/FailureReport.h"
#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/PackText.h"
#include "app/PictureFieldBoxes.h"
#include "app/ViewportLayout.h"
#include "cover/CoverPrint.h"
#include "storage/CatalogSchema.h"
#include "storage/PictureFields.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureBox.h"
#include "widgets/Printers.h"
#include "widgets/Twips.h"
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace
{

constexpr int kFrontFaceField = 22;
// Stands for no printer both in the setting, where SetUpPrinter compares against it, and in the
// label that names the printer.
const QString kNull = QStringLiteral("Null");

CoverPrintDialog g_printDialog;

// Every control of the page is made here: its given name and its twip place.
// Notes whether a window opened from `dialog` (its printer properties, where
// paper and orientation are chosen) was ever shown.
class PropertiesWatch : public QObject
{
public:
    explicit PropertiesWatch(const QWidget *dialog) : m_dialog(dialog) {}
    bool Shown() const { return m_bShown; }

    // Installed on the application, it sees the events of other objects too. A shown window counts
    // when `dialog` is among its ancestors, so a properties window opened from it does and an
    // unrelated one does not. Returning false lets the event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && watched != m_dialog &&
            static_cast<QWidget *>(watched)->isWindow())
        {
            for (const QObject *o = watched->parent(); o; o = o->parent())
                if (o == m_dialog)
                    m_bShown = true;
        }
        return false;
    }

private:
    const QWidget *m_dialog;
    bool m_bShown = false;
};

bool RunPrintDialog(QPrinter &printer)
{
    if (g_printDialog)
        return g_printDialog(printer);
    const QPageLayout preset = printer.pageLayout();
    QPrintDialog dialog(&printer, DialogOwner());
    // No selection and no page numbers: the sheet is one page.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
    PropertiesWatch watch(&dialog);
    qApp->installEventFilter(&watch);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    qApp->removeEventFilter(&watch);
    // Accepting the dialog gives the printer its own default paper even when
    // the user never opened the page properties: the A4 preset then stands.
    if (accepted && !watch.Shown())
        printer.setPageLayout(preset);
    return accepted;
}

// Gives empty text for a missing cursor, no current record, an ordinal below 0 or a Null field, so
// callers need no checks of their own.
QString RecordText(const RecordCursor *cursor, int ordinal)
{
    if (!cursor || cursor->IsEOF() || cursor->IsBOF() || ordinal < 0)
        return QString();
    const QVariant value = cursor->Field(ordinal);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// The current film's cover as a picture, decoded from its FrontFace field;
// null when the film has none. Sets m_bNoCover as loading the cover does.
QImage CurrentCover(AppState &state)
{
    PictureBox scratch;
    PictureFieldHost host{state, scratch, state.g_lJpegQuality, state.m_bNoCover};
    QImage cover;
    if (state.m_rsCatalog)
        cover = DecodePictureField(host, kPictureCatalog, kFrontFaceField);
    state.m_bNoCover = cover.isNull();
    return cover;
}

// A file name the film's title can give: no separators or wildcards.
QString PdfFileName(const QString &title)
{
    // "Alien: 3?" becomes "Alien_ 3_.pdf"; control characters below 32 are replaced too.
    QString name = title.trimmed();
    for (QChar &c : name)
    {
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    return name + QStringLiteral(".pdf");
}

double ScreenDpiX()
{
    // There are 1440 twips to an inch, so 15 twips per pixel gives 96 dots per inch.
    return 1440.0 / Twips::PerPixelX();
}

double ScreenDpiY()
{
    return 1440.0 / Twips::PerPixelY();
}

} // namespace

void CoverPaper::SetPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void CoverPaper::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The white ground is painted first and the picture goes on unscaled at the top left, so an
    // empty picture leaves a blank sheet.
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_picture);
}

void InstallCoverPrintDialog(CoverPrintDialog dialog)
{
    g_printDialog = std::move(dialog);
}

CoverPage::CoverPage(FrmMain &form) : m_form(form), m_state(form.State())
{
    if (m_form.FrameCover->title().isEmpty())
        m_form.FrameCover->setTitle(QStringLiteral(" Обложка для CD"));
    BuildControls();
    // The clicked signal is not sent by setChecked, so ChScaleP_Click can tick ChPropP without
    // causing a second redraw.
    connect(m_c.ChScaleP, &QCheckBox::clicked, this, &CoverPage::ChScaleP_Click);
    connect(m_c.ChPropP, &QCheckBox::clicked, this, &CoverPage::ChPropP_Click);
    connect(m_c.CmdPrint, &QPushButton::clicked, this, &CoverPage::CmdPrint_Click);
    connect(m_c.CmdPdf, &QPushButton::clicked, this, &CoverPage::CmdPdf_Click);
}

CoverPage::~CoverPage() = default;

void CoverPage::BuildControls()
{
    QWidget *frame = m_form.FrameCover;
    m_c.PicPrintScroll =
        MakeControl<QAbstractScrollArea>(frame, "PicPrintScroll", {120, 240, 10335, 7365});
    // The paper is a child of the viewport, which clips it as it scrolls. Its 11940 by 16860 twips
    // are a little over A4 (about 11906 by 16838), or 796 by 1124 pixels at 15 twips each.
    m_c.PicCoverPaper = MakeControl<CoverPaper>(m_c.PicPrintScroll->viewport(), "PicCoverPaper",
                                                {0, 0, 11940, 16860});
    m_c.FrPrintBotHid = MakeControl<QFrame>(frame, "FrPrintBotHid", {240, 7710, 10155, 585});
    m_c.FrPrintBotHid->setFrameShape(QFrame::NoFrame);
    QWidget *bottom = m_c.FrPrintBotHid;
    m_c.ChScaleP = MakeControl<QCheckBox>(bottom, "ChScaleP", {0, 0, 3495, 255});
    m_c.ChScaleP->setText(QStringLiteral("Сжать/Растянуть до границ"));
    m_c.ChScaleP->setChecked(true);
    m_c.ChPropP = MakeControl<QCheckBox>(bottom, "ChPropP", {0, 300, 3495, 255});
    m_c.ChPropP->setText(QStringLiteral("Сохранить пропорции"));
    m_c.Line2 = MakeControl<QFrame>(bottom, "Line2", {3585, 0, 30, 600});
    m_c.Line2->setFrameShape(QFrame::VLine);
    m_c.LCurPrinter = MakeControl<QLabel>(bottom, "LCurPrinter", {3720, 0, 1500, 255});
    m_c.LCurPrinter->setText(QStringLiteral("Принтер:"));
    m_c.LabelCPrinter = MakeControl<QLabel>(bottom, "LabelCPrinter", {3720, 360, 6435, 285});
    m_c.LabelCPrinter->setText(kNull);
    m_c.CmdPdf = MakeControl<QPushButton>(bottom, "CmdPdf", {5880, 0, 2055, 315});
    m_c.CmdPdf->setText(QStringLiteral("В PDF..."));
    m_c.CmdPrint = MakeControl<QPushButton>(bottom, "CmdPrint", {8040, 0, 2055, 315});
    m_c.CmdPrint->setText(QStringLiteral("Принтер"));
    m_c.CmdPrint->setDefault(true);
}

// ComposeSheet fills m_sheet and ShowSheet draws from it, so they run in that order. The resize
// comes last because it returns early while the frame is hidden.
void CoverPage::Build(int)
{
    m_form.SetEditorPages(false, false);
    // Assigning the new object deletes an earlier one, and its connections go with it, so repeated
    // builds do not double the scroll calls.
    m_c.map_cScroll = std::make_unique<cScrollBars>();
    m_c.map_cScroll->Create(m_c.PicPrintScroll);
    connect(m_c.map_cScroll.get(), &cScrollBars::Change, this, &CoverPage::map_cScroll_Scroll);
    connect(m_c.map_cScroll.get(), &cScrollBars::Scroll, this, &CoverPage::map_cScroll_Scroll);
    m_c.PicCoverPaper->move(0, 0);
    SetUpPrinter();
    ComposeSheet();
    ShowSheet();
    m_form.FrameCover->show();
    PicPrintScroll_Resize();
}

// The printer named in the settings; when it has gone, the system's default
// stands in as the current printer did.
void CoverPage::SetUpPrinter()
{
    m_sPrinter.clear();
    const QString chosen = m_state.m_sCurrentPrinter;
    // A setting of "Null" leaves m_sPrinter empty and the print button off. A name no longer
    // installed gives the system default, which is empty when there is none, with the same result.
    if (chosen != kNull)
        m_sPrinter =
            InstalledPrinters().contains(chosen) ? chosen : QPrinterInfo::defaultPrinterName();
    m_c.CmdPrint->setEnabled(!m_sPrinter.isEmpty());
    m_c.LabelCPrinter->setText(m_sPrinter.isEmpty() ? kNull : m_sPrinter);
}

void CoverPage::ComposeSheet()
{
    CoverInput input;
    input.title = RecordText(m_state.m_rsCatalog.get(), 0);
    input.annotation =
        m_state.m_rsCatalog
            ? RecordText(m_state.m_rsCatalog.get(),
                         m_state.m_rsCatalog->FieldOrdinal(FilmColumnName(FilmColumn::Annotation)))
            : QString();
    input.cover = CurrentCover(m_state);
    input.fontV = m_state.m_fontV;
    input.colorV = m_state.g_lVFontColor;
    input.fontH = m_state.m_fontH;
    input.colorH = m_state.g_lHFontColor;
    input.scale = m_c.ChScaleP->isChecked();
    input.prop = m_c.ChPropP->isChecked();
    input.screenDpiX = ScreenDpiX();
    input.screenDpiY = ScreenDpiY();
    m_sheet = ComposeCoverSheet(input);
}

void CoverPage::ShowSheet()
{
    m_c.PicCoverPaper->SetPicture(
        RenderCoverSheet(m_sheet, m_c.PicCoverPaper->size(), ScreenDpiX(), ScreenDpiY()));
}

void CoverPage::DrawFrontFace()
{
    // Refits the picture already in m_sheet, so a tick does not read the record or decode the
    // cover again.
    m_sheet.FitFront(m_c.ChScaleP->isChecked(), m_c.ChPropP->isChecked());
    ShowSheet();
}

void CoverPage::ChScaleP_Click()
{
    if (m_c.ChScaleP->isChecked())
    {
        m_c.ChPropP->setEnabled(true);
    }
    else
    {
        // Without scaling, proportions are forced on and locked. Ticking the box again frees
        // ChPropP but leaves it ticked.
        m_c.ChPropP->setChecked(true);
        m_c.ChPropP->setEnabled(false);
    }
    DrawFrontFace();
}

void CoverPage::ChPropP_Click()
{
    DrawFrontFace();
}

void CoverPage::CmdPrint_Click()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_sPrinter);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(false);
    printer.setDocName(m_sheet.texts.isEmpty() ? QString() : m_sheet.texts.first().text);
    if (!RunPrintDialog(printer))
        return;
    // The chosen printer stays current for the next print from this page.
    const QString chosen = printer.printerName().toUpper();
    if (chosen != m_sPrinter.toUpper())
    {
        // Stores the spelling from the installed list, matched without regard to case. A name not
        // in the list leaves m_sPrinter as it was; the printer in the settings is not changed
        // here.
        for (const QString &name : InstalledPrinters())
        {
            if (name.toUpper() == chosen)
            {
                m_sPrinter = name;
                break;
            }
        }
    }
    Hourglass busy;
    // Lets waiting repaints, such as the area the dialog covered, happen before printing holds the
    // thread.
    QCoreApplication::processEvents();
    const Status status = PrintCoverSheet(printer, m_sheet);
    if (!status)
        TheDialogs().MsgBox(PackText(m_state, "Print.Failed",
                                     QStringLiteral("Принтер \"%1\" не напечатал обложку."))
                                .arg(printer.printerName()),
                            Dialogs::vbOKOnly | Dialogs::vbCritical);
}

void CoverPage::CmdPdf_Click()
{
    const QString heading = m_sheet.texts.isEmpty() ? QString() : m_sheet.texts.first().text;
    Dialogs::FileRequest request;
    // The button's caption without its dots serves as the dialog title: "В PDF..." gives "В PDF".
    request.title = m_c.CmdPdf->text().remove(QStringLiteral("...")).trimmed();
    request.filter = QStringLiteral("PDF|*.pdf");
    request.defaultExt = QStringLiteral("pdf");
    request.overwritePrompt = true;
    request.fileName = PdfFileName(CoverTitle(RecordText(m_state.m_rsCatalog.get(), 0)));
    const QString path = TheDialogs().GetSaveFileName(request);
    if (path.isEmpty())
        return;
    Status status;
    {
        // The block ends before the failure report, so the hourglass is gone when the message
        // appears.
        Hourglass busy;
        status = WriteCoverPdf(m_sheet, path, heading);
    }
    if (!status)
        ReportFailure(m_state, status, Dialogs::vbOKOnly | Dialogs::vbCritical);
}

// The resize rules that name this page's controls; FrmMain has sized FrameCover.
void CoverPage::LayoutPage()
{
    const QWidget *frame = m_form.FrameCover;
    m_c.PicPrintScroll->resize(std::max(0, frame->width() - 14), std::max(0, frame->height() - 80));
    // Puts the top of the bottom strip 700 twips above the frame's lower edge: 600 pixels at 15
    // twips are 9000, less 700 is 8300, about 553 pixels.
    const int top = Twips::ToPixelsY(Twips::ToTwipsY(frame->height()) - 700);
    m_c.FrPrintBotHid->move(m_c.FrPrintBotHid->x(), top);
    PicPrintScroll_Resize();
}

void CoverPage::PicPrintScroll_Resize()
{
    // Does nothing while the frame is hidden, nor before the first Build or after Shutdown, when
    // there are no scroll bars.
    if (!m_form.FrameCover->isVisible() || !m_c.map_cScroll || m_bInLayout)
        return;
    // Moving bars resize the viewport, which may call back here.
    m_bInLayout = true;
    LayOutViewportBars(*m_c.map_cScroll, *m_c.PicPrintScroll, *m_c.PicCoverPaper);
    m_bInLayout = false;
}

void CoverPage::map_cScroll_Scroll(int bar)
{
    ScrollViewportPicture(*m_c.map_cScroll, bar, *m_c.PicCoverPaper);
}

void CoverPage::Shutdown()
{
    // The picture is given up with the bars; PicPrintScroll_Resize then returns early until Build
    // makes new ones.
    m_c.PicCoverPaper->RemovePicture();
    m_c.map_cScroll.reset();
}
