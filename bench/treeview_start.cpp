// The floor for the window's start: a minimal Qt Widgets program that shows a
// QTreeView with the film list's 17 columns and N rows in a window, and marks
// the moment its rows are painted exactly as the catalogue window does with
// TVK_TRACE_START=1 ("tvk start: ... ms list painted (N rows)"). It stays up
// until it is closed or killed, like the window.
//   treeview_start [ROWS]
#include "platform/StartTrace.h"
#include "widgets/FirstPaintTrace.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdlib>

int main(int argc, char **argv)
{
    StartTrace::Mark("main");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1;
    QStandardItemModel model(rows, 17);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 17; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("Film %1 %2").arg(r).arg(c)));
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setModel(&model);
    FirstPaintTrace::WatchListPaint(view.viewport(), rows);
    view.resize(800, 600);
    view.show();
    return app.exec();
}
