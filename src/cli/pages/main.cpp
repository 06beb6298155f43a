#include "cli/Program.h"
#include "cli/pages/DrawnPages.h"

// tallivo-cli-pagine: every command of tallivo-cli, those that draw pages among them. tallivo-cli hands those over
// to this program.
int main(int argc, char** argv) {
    const tallivo::cli::DrawnPages pages;
    return tallivo::cli::runProgram(argc, argv, &pages);
}
