#include "entry.h"

#include "core/settings.h"

#include <QApplication>
#include <QLabel>

namespace quorvel {

int run(int& argc, char** argv, const std::vector<std::string>& arguments) {
    QApplication app(argc, argv);
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "--service") settings().useService(QString::fromStdString(arguments[i + 1]));
    QLabel window(QStringLiteral("Quorvel"));
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.resize(1320, 860);
    window.show();
    return app.exec();
}

}  // namespace quorvel
