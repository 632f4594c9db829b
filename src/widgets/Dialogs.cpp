/*
 * Shows the program's message, choice, file, folder, font and printer dialogs through Qt, behind
 * an interface that can be replaced at run time. Callers reach it through TheDialogs, which
 * returns the installed replacement or else the one built-in object. Dialogs take their parent
 * from a shared owner pointer. File dialogs translate filters written as label|pattern pairs into
 * Qt's form, and translate the user's choice back into a 1-based filter index and a file
 * extension.
 */
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QInputDialog>
#include <QLabel>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace
{

// A QPointer turns null when the widget is destroyed, so a later dialog opens without a parent
// instead of using a dangling one.
QPointer<QWidget> g_owner;
// Not owned: whoever installs an object keeps it alive until another one or null is installed.
Dialogs *g_installed = nullptr;

// An empty title falls back to the application's display name, and to a fixed text when that is
// empty too.
QString TitleOr(const QString &title)
{
    if (!title.isEmpty())
        return title;
    QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Tavro Video Catalog") : name;
}

// Patterns of the chosen filter, e.g. {"*.mdb"}; used to add the default extension.
QString ApplyDefaultExt(const QString &path, const QString &ext)
{
    // An empty path means the dialog was cancelled and must stay empty. With the extension mdb,
    // "film" becomes "film.mdb", while "film.old" keeps its own.
    if (path.isEmpty() || ext.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}

// The default suffix of the chosen type; a name already typed with an extension
// takes the plain one (Qt's own dialog would write the pattern's letters).
void FollowChosenType(QFileDialog &dialog, const QString &suffix)
{
    dialog.setDefaultSuffix(suffix);
    // Looks up the name field of Qt's own dialog by its object name. Where there is no such child,
    // only the default suffix changes.
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit || suffix.isEmpty())
        return;
    const QString name = edit->text();
    const qsizetype typed = QFileInfo(name).suffix().size();
    // The dot stays in the part that is kept: "film.mdb" has a suffix of 3 letters, so "film." is
    // joined with "xml" to give "film.xml".
    if (typed > 0)
        edit->setText(name.left(name.size() - typed) + suffix);
}

// Qt's own model writes dates in the system's locale.
class LocaleDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Column 3 of QFileSystemModel is the modification date. The index belongs to this proxy,
        // so it is mapped to the source before the file model is asked; other columns and roles
        // pass through unchanged.
        if (files && index.column() == 3 && role == Qt::DisplayRole)
            return QLocale().toString(files->lastModified(mapToSource(index)),
                                      QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// Keeps no state between calls. Each method builds its dialog, runs it modally and reports a
// cancel in its own way: an empty path, -1 or false.
class QtDialogs : public Dialogs
{
public:
    int MsgBox(const QString &prompt, int flags, const QString &title) override
    {
        QMessageBox box(DialogOwner());
        box.setWindowTitle(TitleOr(title));
        // Prompts come from language packs, files users download: never rich text.
        box.setTextFormat(Qt::PlainText);
        box.setText(prompt);
        // The flags carry the icon and the button set in one number, so each part is extracted and
        // matched separately. Unknown icons show none, and unknown button sets show OK alone.
        switch (IconOf(flags))
        {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        switch (ButtonsOf(flags))
        {
        case vbOKCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case vbYesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case vbYesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        box.exec();
        switch (box.standardButton(box.clickedButton()))
        {
        case QMessageBox::Yes: return vbYes;
        case QMessageBox::No: return vbNo;
        case QMessageBox::Cancel: return vbCancel;
        case QMessageBox::Ok: return vbOK;
        // The answer here is limited to buttons the box offered: without a Cancel button, a Yes/No
        // box gives No and an OK box gives OK.
        default:
            // Closed with Esc or the title bar: Cancel where there is one.
            return (ButtonsOf(flags) == vbOKCancel || ButtonsOf(flags) == vbYesNoCancel)
                       ? vbCancel
                       : (ButtonsOf(flags) == vbYesNo ? vbNo : vbOK);
        }
    }

    int ChooseItem(const QString &title, const QString &label, const QStringList &items) override
    {
        QInputDialog dialog(DialogOwner());
        dialog.setWindowTitle(TitleOr(title));
        // Set before the loop below, which reaches only the labels that exist by then.
        dialog.setLabelText(label);
        // The label is a pack's text, shown as it stands.
        for (QLabel *text : dialog.findChildren<QLabel *>())
            text->setTextFormat(Qt::PlainText);
        dialog.setComboBoxItems(items);
        dialog.setComboBoxEditable(false);
        dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
        if (dialog.exec() != QDialog::Accepted)
            return -1;
        // The position is found again from the chosen text, so among equal items the first one is
        // returned.
        return int(items.indexOf(dialog.textValue()));
    }

    QString GetOpenFileName(FileRequest &request) override
    {
        return RunFileDialog(request, QFileDialog::AcceptOpen);
    }

    QString GetSaveFileName(FileRequest &request) override
    {
        return RunFileDialog(request, QFileDialog::AcceptSave);
    }

    QString GetFolderName(FileRequest &request) override
    {
        QFileDialog dialog(DialogOwner(), request.title, request.initialDir);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        DatesInDefaultLocale(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    }

    bool ChooseFont(FontChoice &choice) override
    {
        bool ok = false;
        const QFontDialog::FontDialogOptions options =
            choice.scalableOnly ? QFontDialog::ScalableFonts : QFontDialog::FontDialogOptions();
        QFont font = QFontDialog::getFont(&ok, choice.font, DialogOwner(), QString(), options);
        if (!ok)
            return false;
        // The colour is asked for only after a font was accepted. Cancelling this second dialog
        // gives an invalid colour: the new font is kept, the old colour stays and the call still
        // succeeds.
        QColor color = QColorDialog::getColor(choice.color, DialogOwner());
        choice.font = font;
        if (color.isValid())
            choice.color = color;
        return true;
    }

    bool PrinterSetup(QString &printerName) override
    {
        QPrinter printer;
        // With an empty name the printer object keeps the system's default. The caller's name is
        // overwritten only after the dialog is accepted.
        if (!printerName.isEmpty())
            printer.setPrinterName(printerName);
        QPrintDialog dialog(&printer, DialogOwner());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        printerName = printer.printerName();
        return true;
    }

private:
    // Shared by opening and saving. On success it writes the chosen filter back into the request;
    // on cancel the request is left as it was.
    QString RunFileDialog(FileRequest &request, QFileDialog::AcceptMode mode)
    {
        QFileDialog dialog(DialogOwner(), request.title, request.initialDir);
        dialog.setAcceptMode(mode);
        dialog.setOption(QFileDialog::DontUseNativeDialog, false);
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        DatesInDefaultLocale(dialog);
        const QStringList filters = QtFilterList(request.filter);
        dialog.setNameFilters(filters);
        // The request counts filters from 1, so 0 or a number past the end leaves the dialog's own
        // first choice.
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters.at(request.filterIndex - 1));
        // As the system's dialog does, a typed name takes the extension of the chosen type.
        // With the details hidden the dialog may name a filter by its label alone.
        const auto indexOf = [&](const QString &nameFilter) {
            for (int i = 0; i < filters.size(); ++i)
                if (filters.at(i) == nameFilter ||
                    filters.at(i).section(QStringLiteral(" ("), 0, -2) == nameFilter)
                    return i;
            return -1;
        };
        // An unknown filter is -1 there and so 0 here, for which SaveExtension answers with the
        // default extension.
        const auto suffixOf = [&](const QString &nameFilter) {
            return SaveExtension(request.filter, indexOf(nameFilter) + 1, request.defaultExt);
        };
        if (!request.defaultExt.isEmpty())
        {
            // Reads the selected filter, so the preselection above has to come first.
            dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
            // The lambda refers to local variables, which is sound because the dialog lives and
            // runs entirely within this call.
            QObject::connect(
                &dialog, &QFileDialog::filterSelected, &dialog,
                [&](const QString &nameFilter) { FollowChosenType(dialog, suffixOf(nameFilter)); });
        }
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (mode == QFileDialog::AcceptOpen)
            dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
        if (mode == QFileDialog::AcceptSave && !request.overwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        // Becomes 0 when the dialog's filter is not found in the list.
        request.filterIndex = indexOf(dialog.selectedNameFilter()) + 1;
        // Adds the extension of the chosen type if the returned path has none. A request without a
        // default extension gets the path as it is.
        return ApplyDefaultExt(
            dialog.selectedFiles().first(),
            request.defaultExt.isEmpty() ? QString() : suffixOf(dialog.selectedNameFilter()));
    }
};

// One object for the whole run, made on first use.
QtDialogs &Real()
{
    static QtDialogs dialogs;
    return dialogs;
}

} // namespace

Dialogs &TheDialogs()
{
    return g_installed ? *g_installed : Real();
}

void InstallDialogs(Dialogs *dialogs)
{
    g_installed = dialogs;
}

void SetDialogOwner(QWidget *owner)
{
    g_owner = owner;
}

QWidget *DialogOwner()
{
    return g_owner.data();
}

// Turns "Films|*.avi;*.mp4" into the single entry "Films (*.[aA][vV][iI] *.[mM][pP]4)". Parts are
// taken in pairs, so a last label without patterns is dropped.
QStringList QtFilterList(const QString &vbFilter)
{
    QStringList result;
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
    {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The system's patterns are case-sensitive here; "*.AVI" must also find "film.avi".
        QStringList expanded;
        for (const QString &p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        {
            // Both forms mean all files. Left as "*.*", the pattern would miss names without a
            // dot.
            if (p == QLatin1String("*.*") || p == QLatin1String("*"))
            {
                expanded << QStringLiteral("*");
                continue;
            }
            QString ci;
            for (QChar c : p)
            {
                // Only letters with two cases become a bracket pair; digits, dots and wildcards
                // are copied as they are.
                if (c.isLetter() && c.toLower() != c.toUpper())
                    ci += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
                else
                    ci += c;
            }
            expanded << ci;
        }
        // Qt reads the patterns from the last parentheses; the dialog hides them, so
        // the user sees the label as the program wrote it.
        result << parts.at(i) + QStringLiteral(" (") + expanded.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}

// Gives the extension for the filter at a 1-based index. In "Access|*.mdb|All|*.*", index 1 reads
// part 1 and gives "mdb"; index 2 reads part 3, which is no single plain extension, so the default
// is used. An index outside the list also gives the default, and an empty default turns extensions
// off altogether.
QString SaveExtension(const QString &vbFilter, int index, const QString &defaultExt)
{
    if (defaultExt.isEmpty())
        return QString();
    const QStringList parts = vbFilter.split(QLatin1Char('|'));
    if (index < 1 || 2 * index - 1 >= parts.size())
        return defaultExt;
    const QString pattern = parts.at(2 * index - 1).trimmed();
    static const QRegularExpression single(QStringLiteral("^\\*\\.([A-Za-z0-9_]+)$"));
    const QRegularExpressionMatch match = single.match(pattern);
    return match.hasMatch() ? match.captured(1) : defaultExt;
}

void DatesInDefaultLocale(QFileDialog &dialog)
{
    // The dialog is the model's parent and deletes it along with itself.
    dialog.setProxyModel(new LocaleDates(&dialog));
}
