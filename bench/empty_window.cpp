// An empty Qt window, the yardstick of the program's start-up in bench/compare-startup:
// what any Qt Widgets program costs before it does anything of its own. Built a second time
// with PELMORA_WITH_LABEL, the same window showing one line of text: what showing any text at
// all adds (the font configuration read, the fonts listed, a font opened), shown beside the
// comparison for reference.
#include <QApplication>
#include <QWidget>
#ifdef PELMORA_WITH_LABEL
#include <QLabel>
#include <QVBoxLayout>
#endif

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
#ifdef PELMORA_WITH_LABEL
    window.setWindowTitle(QStringLiteral("Qt window with a label"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Covers for your media"), &window));
#else
    window.setWindowTitle(QStringLiteral("Empty Qt window"));
#endif
    window.resize(800, 600);
    window.show();
    return app.exec();
}
