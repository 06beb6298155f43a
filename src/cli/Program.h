#pragma once

namespace tallivo::cli {

class Pages;

// The whole of tallivo-cli: reads the command line, runs the command and returns the exit status. `pages` draws
// pages; without it, as in tallivo-cli, a command that draws them is handed over to tallivo-cli-pagine.
int runProgram(int argc, char** argv, const Pages* pages);

} // namespace tallivo::cli
