#include "app/FrmMain.h"
#include "app/ModStart.h"
#include "cli/Cli.h"

namespace
{

// The pages built outside app register here with FrmMain::RegisterPage.
void RegisterPages(FrmMain &) {}

} // namespace

int main(int argc, char **argv)
{
    const int status = RunCli(argc, argv);
    if (status >= 0)
        return status;
    return Main(argc, argv, RegisterPages);
}
