#pragma once

#include "FakeDialogs.h"
#include "FakeShell.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

// Every test runs with a fresh program folder ($TVK_HOME) and with the
// scripted dialogs and shell installed; these reach them.
FakeDialogs &TestDialogs();
FakeShell &TestShell();
QString TestHome();
// A path inside the test's program folder.
QString TestPath(const QString &name);

// A picture of one colour as the stored JPEG bytes of a field (quality 90).
QByteArray JpegOf(const QColor &colour, QSize size);
