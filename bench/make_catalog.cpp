// Writes a benchmark catalogue: make_catalog <output.mdb> [films, default 30000] [texts]
// ("texts": no pictures, for the catalogues of a million films)
#include "CatalogMaker.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 4 || (args.size() == 4 && args[3] != "texts"))
    {
        std::fprintf(stderr, "usage: make_catalog <output.mdb> [films] [texts]\n");
        return 2;
    }
    const int films = args.size() >= 3 ? args[2].toInt() : 30000;
    const bool pictures = args.size() < 4;
    Status made;
    if (films <= 0 || !(made = MakeBenchCatalog(args[1], films, pictures)))
    {
        std::fprintf(stderr, "make_catalog: %s\n", qPrintable(made.error));
        return 1;
    }
    return 0;
}
