/*
 * Shows groups of duplicate films as a read-out tree: one heading for each group, with its films
 * below it. The whole tree is built once in the constructor from the groups and captions passed
 * in, and nothing here changes the films afterwards.
 */
#include "browser/FrmDuplicates.h"

#include "storage/FilmLocation.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

// `texts`: the caption, the four column headers, the two kinds' names and
// the text shown when there are no groups.
FrmDuplicates::FrmDuplicates(QWidget *mainWindow, const QList<DuplicateGroup> &groups,
                             const QStringList &texts)
    : QDialog(mainWindow)
{
    setObjectName(QStringLiteral("FrmDuplicates"));
    setWindowTitle(texts.value(0));
    resize(900, 500);
    ListDuplicates = new QTreeWidget(this);
    ListDuplicates->setObjectName(QStringLiteral("ListDuplicates"));
    ListDuplicates->setHeaderLabels(texts.mid(1, 4));
    for (const DuplicateGroup &group : groups)
    {
        auto *top = new QTreeWidgetItem(ListDuplicates);
        // A group must hold at least one film, as first() needs a non-empty list. For groups not
        // of the same-file kind, this film's title stands in the heading for all the others.
        const FilmPlace &first = group.films.first();
        top->setText(0,
                     group.kind == DuplicateGroup::SameFile
                         ? texts.value(5)
                         : texts.value(6) + QStringLiteral(": %1 %2").arg(first.title, first.year));
        for (const FilmPlace &film : group.films)
        {
            auto *item = new QTreeWidgetItem(top);
            item->setText(0, QString::number(film.key));
            item->setText(1, film.title);
            item->setText(2, DiscName(film));
            item->setText(3, RecordedPath(film));
        }
        top->setExpanded(true);
    }
    // With no groups the tree gets a single plain line instead of staying blank.
    if (groups.isEmpty())
        new QTreeWidgetItem(ListDuplicates, {texts.value(7)});
    ListDuplicates->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListDuplicates);
}
