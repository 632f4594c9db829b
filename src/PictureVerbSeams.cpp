// Linked into `tvk-verbs` ahead of the verb library, in place of the verbs
// that need pictures: their object files, and Qt Gui with them, are then not
// linked. The launcher sends those verbs to `tvk-pictures` directly; a
// command line given to `tvk-verbs` itself goes there too.
#include "VerbPrograms.h"
#include "cli/AddVerb.h"
#include "cli/ExportHtmlVerb.h"
#include "cli/FrameVerb.h"
#include "cli/SheetVerb.h"
#include "exchange/FilmTexts.h"
#include "media/ContainerInfo.h"
#include "settings/Settings.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// `argv` is the verb's: the command line's own begins one before it.
int RunInPictures(char **argv)
{
    return RunProgramBeside("tvk-pictures", argv - 1);
}
} // namespace

int RunFrameVerb(int, char **argv)
{
    return RunInPictures(argv);
}

int RunSheetVerb(int, char **argv)
{
    return RunInPictures(argv);
}

int RunAddVerb(int, char **argv)
{
    return RunInPictures(argv);
}

Status ExportHtmlPages(const QString &, const ExportSelection &, int32_t, const SettingsState &,
                       const ExportCaptions &)
{
    return Status::Error(QStringLiteral("the HTML export is written by tvk-pictures"));
}

std::unique_ptr<QCoreApplication> StartExportApplication(char **argv, bool)
{
    static int argc = 1;
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Without a QGuiApplication, as here, the settings name no system font.
QString SystemFontFamily()
{
    return QString();
}

// Only films in the less common containers are counted by decoding; the
// verbs that read them (`info`) write nothing before the end, so the whole
// command line runs again in the program that links the decoder.
int64_t DecodedFrameCount(const QString &)
{
    std::exit(RunProgramBeside("tvk-pictures", KeptCommandLine()));
}

// Not reached: the imports that bring pictures are handed to tvk-pictures
// before they start (VerbPrograms.cpp). Were it reached, the import stops
// before its one transaction is committed, rather than lose a picture.
QByteArray PictureAsJpeg(const QByteArray &)
{
    std::fputs("tvk: pictures are converted by tvk-pictures\n", stderr);
    std::exit(70);
}
