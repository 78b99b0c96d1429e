// Qt's own icon reader over the files named, one line each, in one process: what icocheck is
// measured against. Qt reads the first image of each file, its cheapest case.

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        QImageReader reader(QFile::decodeName(argv[i]), "ico");
        const QImage image = reader.read();
        if (image.isNull()) {
            std::printf("%s: error %s\n", argv[i], qPrintable(reader.errorString()));
            ++failures;
        } else {
            std::printf("%s: ok %dx%d\n", argv[i], image.width(), image.height());
        }
    }
    return failures == 0 ? 0 : 1;
}
