#include "browser/FrmFilter.h"

#include "app/AccessibleNames.h"
#include "app/LangPackApply.h"
#include "settings/LangPack.h"
#include "widgets/FitButton.h"
#include "widgets/FitLabel.h"
#include "widgets/Twips.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringListModel>

namespace
{

// Object name and built-in caption of one label. The caption stays unless ApplyLanguage replaces
// it.
struct LabelSpec
{
    const char *name;
    const char16_t *caption;
};

// Labels in the order of FilmFilter::Boxes().
const LabelSpec kLabels[FilmFilter::kBoxCount] = {
    {"LGenre", u"Жанр"},  {"LCountry", u"Страна"}, {"LRes", u"Режиссер"}, {"LYear", u"Год..."},
    {"LAct", u"В ролях"}, {"LFormat", u"Формат"},  {"LAudio", u"Звук"},   {"LFPS", u"FPS"},
    {"LNCD", u"NN CD"},   {"LVideo", u"Видео"},
};

QPushButton *Button(QWidget *parent, const char *name, const QString &caption, QRect twips)
{
    // A pack's caption longer than the place keeps to it, as on the pages.
    auto *button = new FitButton(parent);
    button->setText(caption);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(twips);
    button->setAutoDefault(false);
    return button;
}

} // namespace

FrmFilter::FrmFilter(QWidget *mainWindow, const QString &langFile, Commands commands)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("FrmFilter"));
    setWindowTitle(QStringLiteral("TVK Filter"));
    setModal(true);
    setFixedSize(Twips::ToPixelsX(5400), Twips::ToPixelsY(4695));
    for (int i = 0; i < FilmFilter::kBoxCount; ++i)
    {
        const int top = 120 + i * 330;
        auto *label = new FitLabel(this);
        label->setText(QString::fromUtf16(kLabels[i].caption));
        label->setObjectName(QLatin1String(kLabels[i].name));
        label->setGeometry(Twips::Rect(120, top + 30, 1300, 255));
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(FilmFilter::Boxes()[static_cast<size_t>(i)].name));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        // The filter takes the text exactly as typed; matching values are only offered below.
        box->completer()->setCompletionMode(QCompleter::PopupCompletion);
        box->setGeometry(Twips::Rect(1440, top, 3780, 315));
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
        WatchPopup(box);
        label->setBuddy(box);
        m_labels[static_cast<size_t>(i)] = label;
        m_boxes[static_cast<size_t>(i)] = box;
    }
    CommApplyFilter = Button(this, "CommApplyFilter", QStringLiteral("Применить фильтр"),
                             Twips::Rect(120, 3480, 2460, 375));
    CommApplyFilter->setDefault(true);
    CommShowAll = Button(this, "CommShowAll", QStringLiteral("Отменить фильтр"),
                         Twips::Rect(2760, 3480, 2460, 375));
    CommClearFilter = Button(this, "CommClearFilter", QStringLiteral("Очистить окно"),
                             Twips::Rect(120, 3960, 2460, 375));
    ComXFilter = Button(this, "ComXFilter", QStringLiteral("Закрыть окно"),
                        Twips::Rect(2760, 3960, 2460, 375));
    connect(CommApplyFilter, &QPushButton::clicked, this, &FrmFilter::CommApplyFilter_Click);
    connect(CommShowAll, &QPushButton::clicked, this, &FrmFilter::CommShowAll_Click);
    connect(CommClearFilter, &QPushButton::clicked, this, &FrmFilter::CommClearFilter_Click);
    connect(ComXFilter, &QPushButton::clicked, this, &FrmFilter::ComXFilter_Click);
    ApplyLanguage(langFile);
    CentreOn(mainWindow);
}

void FrmFilter::ApplyLanguage(const QString &langFile)
{
    LangPack pack;
    if (pack.Load(langFile))
        ApplyLangPack(this, pack, LangScope::SmallWindow);
    NameInputsByBuddies(*this);
}

// Centres the window over the main one. A main window at x 100, 1000 wide, and a dialog of 360
// give 100 + 500 - 180 = 420. Without a main window the position is left alone.
void FrmFilter::CentreOn(const QWidget *mainWindow)
{
    if (!mainWindow)
        return;
    const QRect main = mainWindow->frameGeometry();
    const QSize own = frameGeometry().size();
    move(main.x() + main.width() / 2 - own.width() / 2,
         main.y() + main.height() / 2 - own.height() / 2);
}

void FrmFilter::Fill(const FilmFilter::BoxEntries &entries)
{
    for (int i = 0; i < FilmFilter::kBoxCount; ++i)
    {
        QComboBox *box = m_boxes[static_cast<size_t>(i)];
        // One list model set at once: a box of tens of thousands of entries
        // would otherwise make (and later delete) an item object for each.
        // The box deletes the model it had and hands the new one to its completer.
        box->setModel(new QStringListModel(entries[static_cast<size_t>(i)], box));
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        // A new model makes the completer watch its popup anew, ahead of us.
        WatchPopup(box);
    }
}

// The popup of offered entries takes the keys and clicks while it is open;
// left to itself, the first click on a button and Enter would only close it.
void FrmFilter::WatchPopup(QComboBox *box)
{
    QAbstractItemView *popup = box->completer()->popup();
    popup->removeEventFilter(this);
    popup->installEventFilter(this);
}

// Takes the text in each box, whether typed or picked, with an empty string for a box left blank.
FilmFilter::BoxTexts FrmFilter::Texts() const
{
    FilmFilter::BoxTexts texts;
    for (int i = 0; i < FilmFilter::kBoxCount; ++i)
        texts[static_cast<size_t>(i)] = m_boxes[static_cast<size_t>(i)]->currentText();
    return texts;
}

// The window stays open, so the filter can be changed and applied again. A command that was not
// supplied is skipped.
void FrmFilter::CommApplyFilter_Click()
{
    if (m_commands.ApplyFilter)
        m_commands.ApplyFilter(Texts());
}

void FrmFilter::CommShowAll_Click()
{
    if (m_commands.ShowAll)
        m_commands.ShowAll();
}

// Empties the texts but keeps the offered values. No command is run, so the film list does not
// change until the filter is applied.
void FrmFilter::CommClearFilter_Click()
{
    for (QComboBox *box : m_boxes)
        box->setEditText(QString());
}

// Closes the window without running either command.
void FrmFilter::ComXFilter_Click()
{
    done(QDialog::Accepted);
}

// Enter applies (the window stays), Esc shows the whole list again.
void FrmFilter::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        // A button that has the focus is the one Enter presses.
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()))
            focused->click();
        else
            CommApplyFilter_Click();
        // Returning here keeps QDialog from also pressing the default button, which would apply
        // the filter twice.
        return;
    }
    if (event->key() == Qt::Key_Escape)
    {
        CommShowAll_Click();
        // QDialog would close the window on Esc, so the key is not passed on.
        return;
    }
    QDialog::keyPressEvent(event);
}

QComboBox *FrmFilter::BoxOfPopup(const QObject *popup) const
{
    for (QComboBox *box : m_boxes)
        if (box->completer() && box->completer()->popup() == popup)
            return box;
    return nullptr;
}

bool FrmFilter::PopupEvent(QComboBox *box, QEvent *event)
{
    QAbstractItemView *popup = box->completer()->popup();
    if (!popup->isVisible())
        return false;
    if (event->type() == QEvent::KeyPress)
    {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // An entry chosen with the arrows is what Enter applies.
        const QModelIndex chosen = popup->currentIndex();
        if (chosen.isValid())
            box->setEditText(chosen.data(box->completer()->completionRole()).toString());
        popup->hide();
        CommApplyFilter_Click();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress)
    {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (popup->rect().contains(popup->mapFromGlobal(global)))
            return false;
        popup->hide();
        // The click that closes the list is not passed on by the system, so a
        // button it was aimed at is pressed here: one click applies the filter.
        QWidget *target = childAt(mapFromGlobal(global));
        if (auto *button = qobject_cast<QAbstractButton *>(target);
            button && mouse->button() == Qt::LeftButton)
            button->click();
        else if (target)
        {
            QMouseEvent press(QEvent::MouseButtonPress, target->mapFromGlobal(global), global,
                              mouse->button(), mouse->buttons(), mouse->modifiers());
            QCoreApplication::sendEvent(target, &press);
        }
        return true;
    }
    return false;
}

bool FrmFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (QComboBox *box = BoxOfPopup(watched))
        return PopupEvent(box, event) || QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
    {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape)
        {
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
