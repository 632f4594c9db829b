/*
 * Stands in for the film list and the language packs in tests of the main window. AddFilmList
 * builds a small list and hands it to the RecordingPage registered for page 1, whose list queries
 * then answer from it. BasePack composes pack texts that a test may alter before WritePack stores
 * them.
 */
#include "AppTestUtil.h"
#include "PackWriter.h"

#include "platform/ProgramFolder.h"
#include "widgets/Twips.h"

#include <QFile>
#include <QHeaderView>

FakeFilmList AddFilmList(FrmMain &form, int rows)
{
    FakeFilmList list;
    // The frame owns the view and the view owns the model, so the pointers returned are not for
    // the caller to delete.
    list.view = new QTreeView(form.FrameView);
    list.view->setObjectName(QStringLiteral("ListView"));
    list.model = new QStandardItemModel(rows, 18, list.view);
    for (int r = 0; r < rows; ++r)
    {
        list.model->setItem(r, 0, new QStandardItem(QStringLiteral("Film %1").arg(r)));
        // Record numbers run 3, 13, 23 and so on, so a test can tell them from row numbers and
        // list indexes.
        list.model->setItem(r, 17, new QStandardItem(QString::number(r * 10 + 3)));
    }
    list.view->setModel(list.model);
    list.view->setGeometry(10, 20, 600, 300);
    if (auto *page = dynamic_cast<RecordingPage *>(form.PageFor(1)))
        page->list = list.view;
    return list;
}

// `listIndex` counts from 1. An index outside the list still moves the focus but scrolls nowhere,
// and the current row is not changed. The list must have been set before.
void RecordingPage::FocusList(int32_t listIndex)
{
    list->setFocus();
    const int rows = list->model()->rowCount();
    if (rows > 0 && listIndex >= 1 && listIndex <= rows)
        list->scrollTo(list->model()->index(listIndex - 1, 0));
}

std::optional<int32_t> RecordingPage::CurrentListRecord() const
{
    if (!list || list->model()->rowCount() == 0)
        return std::nullopt;
    // With no current row the first one answers, which is record 3 in a list from AddFilmList;
    // with row 2 current it is 23.
    const int row = list->currentIndex().isValid() ? list->currentIndex().row() : 0;
    return int32_t(list->model()->index(row, 17).data().toString().trimmed().toLong());
}

std::vector<int> RecordingPage::ListColumnWidths() const
{
    std::vector<int> widths;
    // Without a list the loop never runs and the result is empty. Widths are in twips: 100 pixels
    // at 96 DPI give 1500.
    for (int n = 0; list && n < list->header()->count(); ++n)
        widths.push_back(Twips::ToTwipsX(list->header()->sectionSize(n)));
    return widths;
}

void WritePack(const QString &name, const std::map<QString, QString> &keys)
{
    WritePackFile(ProgramFile(name), keys);
}

// With the tag "EN", msg1 becomes "EN message 1", so a text on screen shows which pack it came
// from.
std::map<QString, QString> BasePack(const QString &tag)
{
    std::map<QString, QString> keys;
    for (int n = 1; n <= 26; ++n)
        keys[QStringLiteral("msg%1").arg(n)] = tag + QStringLiteral(" message %1").arg(n);
    keys[QStringLiteral("FrameView.Caption")] = tag + QStringLiteral(" films (");
    keys[QStringLiteral("FrameActer.Caption")] = tag + QStringLiteral(" people (");
    keys[QStringLiteral("FrameOption.Caption")] = tag + QStringLiteral(" settings");
    keys[QStringLiteral("LActMarkCount.Caption")] = tag + QStringLiteral(" marked:");
    keys[QStringLiteral("VerticalMenu.MenuCaption")] = tag + QStringLiteral(" menu");
    for (int n = 1; n <= 8; ++n)
        keys[QStringLiteral("VerticalMenu.MenuItemCaption%1").arg(n)] =
            tag + QStringLiteral(" item %1").arg(n);
    // Stops at 17 although the list has 18 columns, so there is no CH18 key.
    for (int n = 1; n <= 17; ++n)
        keys[QStringLiteral("ListView.CH%1").arg(n)] = tag + QStringLiteral(" column %1").arg(n);
    return keys;
}
