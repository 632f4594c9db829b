#include "app/FrmMain.h"
#include "app/ModStart.h"
#include "browser/FilmsPage.h"
#include "cli/Cli.h"
#include "editor/EditorPage.h"
#include "windows/FrmBin.h"
#include "windows/ShowPicViewer.h"

#include <memory>

namespace
{

// The pages built outside app register here with FrmMain::RegisterPage.
void RegisterPages(FrmMain &form)
{
    auto films = std::make_unique<FilmsPage>(form);
    films->SetPictureViewer(std::make_unique<ShowPicViewer>(&form, form.State()));
    form.RegisterPage(std::move(films), {1});
    auto editor = std::make_unique<EditorPage>(form);
    EditorPage *target = editor.get();
    target->SetCollector([&form, target] {
        FrmBin::Open(&form, form.State().g_sLangFile,
                     [target](const CollectorTexts &texts) { target->PasteFromCollector(texts); });
    });
    form.RegisterPage(std::move(editor), {2, 3});
}

} // namespace

int main(int argc, char **argv)
{
    const int status = RunCli(argc, argv);
    if (status >= 0)
        return status;
    return Main(argc, argv, RegisterPages);
}
