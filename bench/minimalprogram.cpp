// The limit of the start-up benchmark: the least a Qt program does to show the
// editor's rows, a QMainWindow with a QTableView. The rows come ready-made from the
// file named by the first argument (a QDataStream of the header texts and the rows).

#include "firstpaintprobe.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QStringList headers;
    QList<QStringList> rows;
    QFile file(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    QDataStream stream(&file);
    stream >> headers >> rows;

    QStandardItemModel model(rows.size(), headers.size());
    model.setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            model.setItem(r, c, new QStandardItem(rows.at(r).at(c)));
    }

    QMainWindow window;
    auto *view = new QTableView(&window);
    view->setModel(&model);
    window.setCentralWidget(view);
    window.resize(935, 650); // the editor's default size
    FirstPaintProbe probe(view->viewport());
    window.show();
    return app.exec();
}
