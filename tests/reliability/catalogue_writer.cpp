// catalogue_writer DIR: saves the records A and B in turn into DIR/pipora.mdb through CatalogueStore, as fast
// as it can, until it is killed. It prints "ready" once the first save has reached the file.

#include "crash_records.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: catalogue_writer DIR\n");
        return 2;
    }
    const CatalogueRecord records[2] = {crashRecord(u'A'), crashRecord(u'B')};
    CatalogueStore store;
    if (const Outcome<void> opened = store.open(QDir(QString::fromLocal8Bit(argv[1]))); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.refusal().message));
        return 3;
    }
    for (quint64 n = 0;; ++n) {
        if (const Outcome<void> saved = store.save(records[n % 2]); !saved) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.refusal().message));
            return 4;
        }
        if (n == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
