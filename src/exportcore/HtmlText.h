#pragma once

#include <QByteArray>
#include <QString>

// Text for the exported pages, which are windows-1251 and say so: "&", "<",
// ">", '"' and "'" become entities, so a field can neither break the page nor
// run as script, and every character the code page cannot hold becomes a
// numeric character reference ("&#26144;"), so nothing is lost.
void AppendHtmlText(QByteArray &page, const QString &text);
QByteArray HtmlText(const QString &text);
