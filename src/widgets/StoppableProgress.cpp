#include "widgets/StoppableProgress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressDialog>

std::unique_ptr<QProgressDialog> MakeStoppableProgress(QWidget *parent, const QString &title,
                                                       const QString &label,
                                                       const QString &cancel, int maximum)
{
    auto progress = std::make_unique<QProgressDialog>(label, cancel, 0, maximum, parent);
    progress->setWindowTitle(title);
    progress->setWindowModality(Qt::WindowModal);
    for (QLabel *text : progress->findChildren<QLabel *>())
        text->setTextFormat(Qt::PlainText);
    QObject::connect(progress.get(), &QProgressDialog::rejected, progress.get(),
                     &QProgressDialog::cancel);
    // The show delay counts from the value set at the minimum: without it the
    // dialog waits seconds when the first step is done at once.
    progress->setMinimumDuration(300);
    progress->setValue(0);
    return progress;
}

bool StepProgress(QProgressDialog &progress, int done, int total)
{
    progress.setMaximum(total);
    progress.setValue(done);
    QCoreApplication::processEvents();
    return !progress.wasCanceled();
}
