// The host program: prepares the process and hands the arguments to the app's entry routine.
#include "start/entry.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return quorvel::run(argc, argv, arguments);
}
