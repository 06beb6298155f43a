#include "cli/Program.h"

// tallivo-cli: QtCore alone; the commands that draw pages go to tallivo-cli-pagine.
int main(int argc, char** argv) {
    return tallivo::cli::runProgram(argc, argv, nullptr);
}
