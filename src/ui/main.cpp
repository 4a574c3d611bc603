// The Serivox window program.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/command_line.h"
#include "ui/main_app.h"

int main(int argc, char* argv[]) {
    // --help and --version print and end before the toolkit looks for a
    // display.
    if (const auto text = InformationRequested({argv + 1, argv + argc})) {
        std::fwrite(text->data(), 1, text->size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication app(argc, argv);
    // The toolkit has taken its own options out of argc and argv.
    const CWindowArguments parsed = ParseWindowArguments({argv + 1, argv + argc});
    if (!parsed.strError.empty()) {
        std::fprintf(stderr, "serivox: %s\nserivox: try 'serivox --help'\n",
                     parsed.strError.c_str());
        return 2;
    }
    CMainApp theApp;
    theApp.InitInstance(parsed.strProjectFile);
    return 0;
}
