// The app's entry routine, called by the host program with its arguments (UTF-8, program path dropped).
#pragma once

#include <string>
#include <vector>

namespace quorvel {

int run(int& argc, char** argv, const std::vector<std::string>& arguments);

}  // namespace quorvel
