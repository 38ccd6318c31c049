// The reference for the client's start: a bare Qt Widgets window of the client's size showing
// one label with Chinese and an emoji, in the same fonts.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QFont font = QApplication::font();
    font.setFamilies({ QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji") });
    QApplication::setFont(font);
    QWidget window;
    window.resize(390, 844);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("星湾 🐱"), &window), 0, Qt::AlignCenter);
    window.show();
    return app.exec();
}
