// The floor of bench_startup: a bare Qt program that shows one QWebEngineView on
// a local page, and nothing else.
//
//   bench_startup_floor PAGE.html

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    view.resize(1024, 768);
    view.show();
    return QApplication::exec();
}
