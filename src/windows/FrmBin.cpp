/*
 * Gathers texts dropped from other programs into six one-line boxes and a description box, then
 * hands them all to the paste callback together. Open finds or makes the window, Build creates its
 * controls, and Form_Load places and translates it once it is shown. Presses, drags and drops pass
 * through eventFilter, which calls the drop handlers. m_bTyping links these paths: a press in a
 * one-line box stops the tidying of changes, the next drop on such a box resumes it, and pasting
 * tidies whatever was typed in between.
 */
#include "windows/FrmBin.h"

#include "app/AccessibleNames.h"
#include "app/LangPackApply.h"
#include "platform/MainMod.h"
#include "settings/LangPack.h"
#include "widgets/FitButton.h"
#include "widgets/FitLabel.h"
#include "widgets/Twips.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>
#include <QWindow>

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

// Limits what the user types, not what a drop or the program puts in, and
// never stops the user from shortening an over-long text.
class TypedLimit : public QValidator
{
public:
    TypedLimit(QLineEdit *box, int limit) : QValidator(box), m_limit(limit)
    {
        // QLineEdit validates an edit before it emits textChanged, so validate() still sees the
        // length from before the edit.
        connect(box, &QLineEdit::textChanged, this,
                [this](const QString &text) { m_shown = text.size(); });
    }
    State validate(QString &input, int &) const override
    {
        // With a limit of 20 and 30 characters dropped in, deleting one gives 29, less than the 30
        // shown, and is accepted; 31 would be Invalid.
        return input.size() > m_limit && input.size() > m_shown ? Invalid : Acceptable;
    }

private:
    int m_limit;
    qsizetype m_shown = 0; // length of the text the box last showed
};

struct BoxLayout
{
    const char *label;
    const char16_t *caption;
    const char *box;
    // In twips, shared by the label and the box of the row.
    int top;
    int limit; // 0: none
};

// Build ties these rows to the members by position, so their order must match its label array and
// the boxes[0] to boxes[5] assignments. The tops are 360 twips apart, which leaves a gap of 75
// between boxes 285 high.
const BoxLayout kOneLine[6] = {
    {"LMName", u"Название", "TextMName", 60, 255},   {"LGenre", u"Жанр", "TextGenre", 420, 100},
    {"LCountry", u"Страна", "TextCountry", 780, 50}, {"LYear", u"Год...", "TextYear", 1140, 20},
    {"LRes", u"Режиссер", "TextAuthor", 1500, 100},  {"LAct", u"В ролях", "TextRole", 1860, 0},
};

QLabel *Label(QWidget *parent, const char *name, const char16_t *caption, QRect twips)
{
    // A pack's caption longer than the place keeps to it, as on the pages.
    auto *label = new FitLabel(parent);
    label->setText(QString::fromUtf16(caption));
    label->setObjectName(QLatin1String(name));
    label->setGeometry(twips);
    // Presses on a label drag the window like its background.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QPushButton *Button(QWidget *parent, const char *name, const char16_t *caption, QRect twips)
{
    auto *button = new FitButton(parent);
    button->setText(QString::fromUtf16(caption));
    button->setObjectName(QLatin1String(name));
    button->setGeometry(twips);
    button->setAutoDefault(false);
    return button;
}

// `piece` after `head`, joined by `glue` unless `head` is empty.
QString Appended(const QString &head, const QString &glue, const QString &piece)
{
    return head.isEmpty() ? piece : head + glue + piece;
}

QString Tidied(const QString &text)
{
    // TidyList gets a copy to work on, so the caller's text stays as it was.
    QString work = text;
    return TidyList(work, kCrLf);
}

} // namespace

FrmBin::FrmBin(QWidget *mainWindow, Paste paste)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      m_main(mainWindow), m_paste(std::move(paste))
{
    // Open looks the window up by this name.
    setObjectName(QStringLiteral("FrmBin"));
    setWindowTitle(QStringLiteral("TVK Drag-and-Drop"));
    setAttribute(Qt::WA_DeleteOnClose);
    // At 96 DPI, 15 twips to the pixel, this is 199 by 243 pixels.
    setFixedSize(Twips::ToPixelsX(2985), Twips::ToPixelsY(3645));
    Build();
}

// A collector that is already open is only brought to the front: it keeps its texts and its first
// callback, and the `langFile` and `paste` given now are not used.
FrmBin *FrmBin::Open(QWidget *mainWindow, const QString &langFile, Paste paste)
{
    auto *bin =
        mainWindow->findChild<FrmBin *>(QStringLiteral("FrmBin"), Qt::FindDirectChildrenOnly);
    if (bin)
    {
        bin->show();
        bin->raise();
        return bin;
    }
    bin = new FrmBin(mainWindow, std::move(paste));
    // Shown first, so that the placement counts the frame the window got.
    bin->show();
    bin->Form_Load(langFile);
    return bin;
}

void FrmBin::Build()
{
    std::array<QLineEdit *, 6> boxes{};
    QLabel **labels[6] = {&LMName, &LGenre, &LCountry, &LYear, &LRes, &LAct};
    for (int i = 0; i < 6; ++i)
    {
        const BoxLayout &layout = kOneLine[i];
        *labels[i] =
            Label(this, layout.label, layout.caption, Twips::Rect(60, layout.top, 855, 285));
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(layout.box));
        box->setGeometry(Twips::Rect(960, layout.top, 1935, 285));
        // A limit of 0 leaves the box without a validator. setMaxLength would not do here, since
        // it also cuts text set by the program.
        if (layout.limit)
            box->setValidator(new TypedLimit(box, layout.limit));
        box->setAcceptDrops(true);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, box] { OneLine_Change(box); });
        boxes[size_t(i)] = box;
        (*labels[i])->setBuddy(box);
    }
    TextMName = boxes[0];
    TextGenre = boxes[1];
    TextCountry = boxes[2];
    TextYear = boxes[3];
    TextAuthor = boxes[4];
    TextRole = boxes[5];
    LAnnot = Label(this, "LAnnot", u"Описание", Twips::Rect(60, 2220, 2790, 255));
    TextAnnotation = new QPlainTextEdit(this);
    TextAnnotation->setObjectName(QStringLiteral("TextAnnotation"));
    TextAnnotation->setGeometry(Twips::Rect(120, 2460, 2790, 675));
    TextAnnotation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextAnnotation->setAcceptDrops(true);
    // In a scroll area the mouse and drop events arrive at the viewport, so the filter sits there
    // and eventFilter compares against it.
    TextAnnotation->viewport()->installEventFilter(this);
    LAnnot->setBuddy(TextAnnotation);
    ComPastFromBin =
        Button(this, "ComPastFromBin", u"Вставить в каталог", Twips::Rect(60, 3240, 1755, 315));
    ComClearBin = Button(this, "ComClearBin", u"Очистить", Twips::Rect(1920, 3240, 975, 315));
    connect(ComPastFromBin, &QPushButton::clicked, this, &FrmBin::ComPastFromBin_Click);
    connect(ComClearBin, &QPushButton::clicked, this, &FrmBin::ComClearBin_Click);
}

void FrmBin::Form_Load(const QString &langFile)
{
    // The collector goes to the screen of the main window, or to its own when there is no main
    // window.
    const QScreen *screen = m_main && m_main->screen() ? m_main->screen() : this->screen();
    if (screen)
    {
        const QRect area = screen->geometry();
        const QSize own = frameGeometry().size();
        // Near the right edge, centred vertically. On a screen 1920 pixels wide at 96 DPI, a frame
        // 205 wide lands at 1920 - 205 - 27 = 1688, as 400 twips round to 27 pixels.
        move(area.x() + area.width() - own.width() - Twips::ToPixelsX(400),
             area.y() + (area.height() - own.height()) / 2);
    }
    // A missing pack leaves the built-in texts.
    LangPack pack;
    if (pack.Load(langFile))
        ApplyLangPack(this, pack, LangScope::SmallWindow);
    NameInputsByBuddies(*this);
    MakeTopMost();
}

// The constructor sets the flag already, so the part after the test runs only if something has
// cleared it since.
void FrmBin::MakeTopMost()
{
    // Changing the flags of a shown window hides it; keep its place and visibility.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown)
        show();
}

std::array<QLineEdit *, 6> FrmBin::OneLineBoxes() const
{
    return {TextMName, TextGenre, TextCountry, TextYear, TextAuthor, TextRole};
}

// Setting the tidied text emits textChanged and enters this handler again; that ends as soon as
// tidying leaves the text unchanged.
void FrmBin::OneLine_Change(QLineEdit *box)
{
    if (m_bTyping)
        return;
    const QString tidy = Tidied(box->text());
    if (tidy != box->text())
        box->setText(tidy);
}

void FrmBin::OneLine_OLEDragDrop(QLineEdit *box, const QString *text)
{
    // One flag serves all six boxes. It is cleared before the first setText so that the change
    // handler works again, and text typed earlier is tidied even when the drop brought none.
    m_bTyping = false;
    box->setText(Tidied(box->text()));
    if (!text)
        return;
    // The box may not keep line breaks, so it gets the text already tidied,
    // exactly what its change handler would make of the joined text.
    box->setText(Tidied(Appended(box->text(), QStringLiteral(", "), *text)));
}

void FrmBin::TextAnnotation_OLEDragDrop(const QString *text)
{
    if (!text)
        return;
    // Unlike the one-line boxes, the description keeps its line breaks: a new piece follows after
    // a blank line and nothing is tidied.
    TextAnnotation->setPlainText(
        Appended(TextAnnotation->toPlainText(), QStringLiteral("\n\n"), *text));
    // setPlainText puts the cursor back at the start; moving it to the end scrolls the newly added
    // piece into view.
    TextAnnotation->moveCursor(QTextCursor::End);
}

void FrmBin::ComClearBin_Click()
{
    for (QLineEdit *box : OneLineBoxes())
        box->clear();
    TextAnnotation->clear();
}

void FrmBin::ComPastFromBin_Click()
{
    // Texts typed while m_bTyping was set have not been tidied yet, so this must come before they
    // are read below.
    for (QLineEdit *box : OneLineBoxes())
        box->setText(Tidied(box->text()));
    // The values are matched by position, so their order has to follow CollectorTexts. The boxes
    // keep their contents after the paste; ComClearBin_Click is what empties them.
    const CollectorTexts texts{
        TextMName->text(),  TextGenre->text(), TextCountry->text(),          TextYear->text(),
        TextAuthor->text(), TextRole->text(),  TextAnnotation->toPlainText()};
    if (m_paste)
        m_paste(texts);
    RestoreMain();
}

void FrmBin::RestoreMain()
{
    if (m_main && (m_main->isMinimized() || m_main->isMaximized()))
        m_main->showNormal();
}

bool FrmBin::eventFilter(QObject *watched, QEvent *event)
{
    const bool annotation = watched == TextAnnotation->viewport();
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!annotation && !box)
        return QWidget::eventFilter(watched, event);
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
        // Returning false lets the box handle the press as well, so the cursor still goes where
        // the user clicked.
        if (box)
            m_bTyping = true;
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Every drag is welcome; the drop decides whether it brought text.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Reporting a copy tells the source program to keep its text, where a move would let it
        // delete the original.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *data = drop->mimeData();
        const bool hasText = data && data->hasText();
        // The handlers get a pointer to this local string, valid only during the call.
        const QString text = hasText ? data->text() : QString();
        if (annotation)
            TextAnnotation_OLEDragDrop(hasText ? &text : nullptr);
        else
            OneLine_OLEDragDrop(box, hasText ? &text : nullptr);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void FrmBin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void FrmBin::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // The window manager moves it as by its title bar; without one, move it here.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // Both positions are relative to the window, so their difference is the step still to make:
    // pressed at (50, 40) and now at (53, 45), a window at (100, 100) goes to (103, 105).
    move(pos() + event->position().toPoint() - m_dragFrom);
}

void FrmBin::closeEvent(QCloseEvent *event)
{
    // However the collector is closed, a main window left minimised comes back.
    RestoreMain();
    QWidget::closeEvent(event);
}
