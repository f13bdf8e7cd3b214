/*
 * Starts the program by handing the command line to kelvarinMain, whose result is the exit status.
 */
#include "KelvarinMain.h"

int main(int argc, char* argv[])
{
    return kelvarinMain(argc, argv);
}
