#pragma once

// Runs the point-of-sale program: start-up, the event loop and shut-down. Returns the exit code.
int kelvarinMain(int argc, char* argv[]);
