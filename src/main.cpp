#include "app/FrmMain.h"
#include "app/ModStart.h"
#include "cli/Cli.h"
#include "editor/EditorPage.h"

#include <memory>

namespace
{

// The pages built outside app register here with FrmMain::RegisterPage.
void RegisterPages(FrmMain &main)
{
    main.RegisterPage(std::make_unique<EditorPage>(main), {2, 3});
}

} // namespace

int main(int argc, char **argv)
{
    const int status = RunCli(argc, argv);
    if (status >= 0)
        return status;
    return Main(argc, argv, RegisterPages);
}
