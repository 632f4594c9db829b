#pragma once

#include "exportcore/ExportFields.h"
#include "platform/Status.h"
#include "settings/SettingsState.h"

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <memory>

// The parts of `tvk export` that need pictures: the HTML pages (their
// pictures are decoded and encoded again, contact sheets drawn). `tvk-verbs`,
// which maps no Qt Gui, links PictureVerbSeams.cpp in their place and hands
// `export --html` on to `tvk-pictures`.

// Writes the HTML export of `films` into `folder` as the settings in `state` ask.
Status ExportHtmlPages(const QString &folder, const ExportSelection &films, int32_t recordCount,
                       const SettingsState &state, const ExportCaptions &captions);

// The application object the export runs under: for the HTML pages a
// QGuiApplication on the offscreen platform, since contact sheets draw text;
// else a QCoreApplication.
std::unique_ptr<QCoreApplication> StartExportApplication(char **argv, bool html);
