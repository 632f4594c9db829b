/*
 * Tries the command line first and starts the window program only when that declines, handing it a
 * callback that builds the pages and gives them to the main form.
 */
#include "app/FrmMain.h"
#include "app/ModStart.h"
#include "browser/FilmsPage.h"
#include "cli/Cli.h"
#include "cover/CoverPage.h"
#include "editor/EditorPage.h"
#include "people/PeoplePage.h"
#include "export/FilmExport.h"
#include "windows/FrmBin.h"
#include "windows/ShowPicViewer.h"

#include <memory>

namespace
{

// The pages built outside app register here with FrmMain::RegisterPage.
void RegisterPages(FrmMain &form)
{
    auto films = std::make_unique<FilmsPage>(form);
    // Both helpers must be set before the std::move below, which leaves `films` null.
    films->SetPictureViewer(std::make_unique<ShowPicViewer>(&form, form.State()));
    films->SetFilmExporter(std::make_unique<FilmExport>(form));
    form.RegisterPage(std::move(films), {1});
    auto editor = std::make_unique<EditorPage>(form);
    // Moving the unique_ptr later does not move the page itself, so this pointer stays good in the
    // callbacks for as long as the page lives.
    EditorPage *target = editor.get();
    target->SetCollector([&form, target] {
        // Closed with the other auxiliary windows when the list is rebuilt or the program ends.
        form.RegisterAuxiliaryWindow(
            FrmBin::Open(&form, form.State().g_sLangFile, [target](const CollectorTexts &texts) {
                target->PasteFromCollector(texts);
            }));
    });
    target->SetPictureViewer(std::make_unique<ShowPicViewer>(&form, form.State()));
    form.RegisterPage(std::move(editor), {2, 3});
    form.RegisterPage(std::make_unique<PeoplePage>(form), {5});
    form.RegisterPage(std::make_unique<CoverPage>(form), {4});
}

} // namespace

int main(int argc, char **argv)
{
    // A status of 0 also ends the program here; only a negative one, say -1, goes on to Main.
    const int status = RunCli(argc, argv);
    if (status >= 0)
        return status;
    return Main(argc, argv, RegisterPages);
}
